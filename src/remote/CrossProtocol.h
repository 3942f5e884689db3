#pragma once
// Recognises a connection that speaks HTTP rather than SCPI: a web page that posts to the
// instrument's port would otherwise have the lines of its body run as commands. Plain C++.

#include <string_view>

// Whether a line a client sent is an HTTP request line ("POST /x HTTP/1.1", a method in
// capitals, a target, a version) or a header line ("Host: ..."). No SCPI message has either
// shape.
bool LooksLikeHttp(std::string_view line);
