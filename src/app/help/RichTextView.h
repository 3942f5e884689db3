#pragma once
// Turns a read rich-text document into a Qt text document for the topic viewer. UI thread only.

#include <QFont>

#include "help/RichText.h"

class QTextDocument;

// Replaces the content of `target` with the document; text without a font of its own is set in
// `base`.
void FillTextDocument(QTextDocument& target, const RtfDocument& doc, const QFont& base);
