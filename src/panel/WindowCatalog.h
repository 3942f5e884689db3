#pragma once
// The program's windows by name, for the remote commands that open and close them
// (`:DISPlay:WINDow:OPEN MEASurement`). A name is a SCPI mnemonic: its long form with the short
// form in capitals ("MEASurement", "LOGGer"); a caller may give either form, in any case.
// The windows themselves are the app layer's; this is what the layers below may call.
// UI thread only.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Names.h"  // MnemonicMatches: how a caller's name finds a window

class WindowCatalog {
  public:
    virtual ~WindowCatalog() = default;
    // The names, in the instrument menu's order, as written ("MEASurement").
    virtual std::vector<std::string> WindowNames() const = 0;
    // Opens (or raises) the named window; false when no window has that name.
    virtual bool OpenWindow(std::string_view name) = 0;
    // Closes the named window if it is open; false when no window has that name.
    virtual bool CloseWindow(std::string_view name) = 0;
    // Whether the named window is open (false for an unknown name).
    virtual bool IsWindowOpen(std::string_view name) const = 0;
};

// The key prefix of a window's settings in qm7104.conf: the long form in lower case
// ("measurement", so its keys read "measurement.geometry").
std::string WindowSettingsKey(std::string_view mnemonic);

// Where a window stood, as qm7104.conf keeps it: "x,y,width,height" in pixels, the position of
// its frame and the size of its inside.
struct WindowGeometry {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const WindowGeometry&) const = default;
};
std::string FormatWindowGeometry(const WindowGeometry& g);
// Nothing for text that is not four integers, or for a size that is not positive or is larger
// than any screen (the window then opens where it would open the first time).
std::optional<WindowGeometry> ParseWindowGeometry(std::string_view text);
