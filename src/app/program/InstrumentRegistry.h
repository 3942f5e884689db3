#pragma once
// The instruments beside the face, one row each. The instrument menu, start-up, the remote
// layer's window catalog (`:DISPlay:WINDow:OPEN <name>`) and *RST, the help viewer's topic list
// and the tests all read these rows; nothing else lists the instruments.
//
// To add an instrument (docs/adding-an-instrument.md says the same at more length):
//   1. Make its folder, src/app/instruments/<name>/, with its window: a class derived from
//      InstrumentWindow (remote name, a layout, MakeCloseButton()), and, if it runs with its
//      window closed too (the remote reads it, or it plays), a host class that owns its logic.
//      Its logic without Qt goes into a logic folder (analysis/, generator/), its tests into
//      the test folder of the same name (tests/analysis/, tests/generator/); the window's tests
//      go into tests/app/instruments/<name>/.
//   2. Add one row to ProgramInstruments() in InstrumentRegistry.cpp: remote name, settings
//      prefix, caption, shortcut, help topic, host and window factories, and the hooks it
//      needs. The menu entry, the shortcut, the remote window name, the saved place and open
//      state, the help topic and the start-up, reset and refresh calls all follow from the row.
//   3. Its help topic file goes into help/ and is installed with the others.
// UI thread only.

#include <QKeySequence>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "help/HelpViewer.h"

class InstrumentWindow;
class Program;

struct InstrumentRow {
    // The remote name, a SCPI mnemonic: "SPECtrum" (the short form in capitals). The window
    // catalog and the menu's action take it as it is.
    std::string name;
    // Its keys in qm7104.conf: "spectrum" gives "spectrum.geometry", "spectrum.open" and the
    // instrument's own "spectrum.<key>". Existing files load, so a prefix never changes.
    std::string prefix;
    // The instrument menu's text and key ("Ctrl+F"; empty for none). Keys the face's title line
    // uses for editing (Ctrl+A, C, V, X, Z, Y, K, plain letters) would never arrive.
    QString caption;
    QKeySequence shortcut;
    // Its topic in the help viewer, listed after the general topics; none when fileName is
    // empty, and a file listed already (the measurements share the remote topic) is not
    // listed twice.
    HelpTopic help;
    // What runs with its window closed too (an analyzer the remote reads, a generator that
    // plays): made once at start, in row order, so a later row may use an earlier one's host
    // (Program::host). Empty: the instrument has no host.
    std::function<std::shared_ptr<void>(Program&)> makeHost;
    // The window, made when it is opened and deleted when it closes.
    std::function<InstrumentWindow*(Program&)> makeWindow;
    // After start-up has read qm7104.conf, and on *RST (which leaves the settings as they are).
    std::function<void(Program&)> load;
    std::function<void(Program&)> reset;
    // After every sweep and face command, while its window is open.
    std::function<void(InstrumentWindow&)> refresh;
};

// The program's instruments, in the instrument menu's order.
std::vector<InstrumentRow> ProgramInstruments();

// The help viewer's list: the general topics, then each row's own topic not listed yet.
std::vector<HelpTopic> HelpTopicList(const std::vector<InstrumentRow>& rows);
