#pragma once
// Display storage and output: the snapshot memories S1-S4 / R1-R4, the display data file (Load
// and Save), the printout (Plot) and the clipboard copy (Copy). The front panel dispatches these
// commands here. Called on the UI thread only; no sweep runs while one of them does.

#include <cstdint>
#include <functional>
#include <string>

#include "core/Image.h"
#include "core/PanelView.h"
#include "core/ScopeState.h"
#include "engine/Sweep.h"
#include "platform/Clipboard.h"
#include "platform/FileDialog.h"
#include "platform/ImageEncoder.h"
#include "platform/MessageBox.h"
#include "platform/Printer.h"
#include "platform/SoundFileReader.h"

// The filters the file dialogs show. The display file comes first and is the default.
inline constexpr const char* kDisplayFileFilter = "Oscilloscope Data Files (*.odf)";
inline constexpr const char* kWavFilter = "WAV audio (*.wav)";
inline constexpr const char* kPngFilter = "PNG image (*.png)";
inline constexpr const char* kSoundFilesFilter = "Sound files (*.wav *.flac *.ogg *.aiff)";

// The screen's drawing area as Copy puts it on the clipboard: 445 x 333 logical pixels at the
// screen's pixel ratio, cut from the middle of the screen surface's current image (its outer
// rim is where a framed screen has its border).
Image ScreenDrawingArea(const Surface& picture1);

// The printed picture: each of red, green and blue becomes 255 minus its value, so the black
// screen prints as white paper and a green trace as magenta.
Image ComplementImage(Image image);

class DisplayStorage {
  public:
    DisplayStorage(ScopeState& s, PanelView& panel, Screen& screen, FileDialog& files,
                   MessageBox& messages, Printer& printer, Clipboard& clipboard,
                   ImageEncoder& images, SoundFileReader& sounds);

    // S1-S4: samples 1 .. bufferBytes into memory n (1 to 4).
    void StoreSnapshot(int n);
    // R1-R4: memory n back into samples 1 .. bufferBytes, drawn in yellow and kept on screen.
    void RecallSnapshot(int n);

    // The left button on Save and Load: the file dialog, then the file in the format of the
    // filter chosen (a display file, a WAV file or a picture; a display file or a sound file).
    void SaveCommand();
    void LoadCommand();
    // Writes bufferBytes and samples 0 .. bufferBytes - 1 to path, replacing a file of that name
    // only once the whole new one is written. Says so in a message box and returns false when it
    // cannot.
    bool SaveFile1(const std::string& path);
    // Reads a display file into bufferBytes and samples and draws it in yellow. A file that
    // cannot be read or is damaged changes nothing: a message box names it and the reason.
    bool LoadFile1(const std::string& path);

    // The first bufferBytes / 2 values as a WAV file; ".wav" is added to a name without it, and
    // the user asked before a file of the name so made is replaced.
    bool SaveWav(const std::string& path);
    // The screen's picture as Copy takes it, as a PNG file; ".png" is added likewise.
    bool SavePng(const std::string& path);
    // The first bufferBytes / 4 frames of a sound file into samples (the rest and bufferBytes
    // stay), drawn in yellow like a loaded display file. A file that cannot be read as sound
    // changes nothing: a message box names it and the reason.
    bool LoadSoundFile(const std::string& path);

    // Plot: the screen's complemented picture with its captions, on the printer the system has
    // now; without one, into a PDF file the user names.
    void PrintDisplay();
    // Copy: the screen's drawing area on the clipboard, then the kept background emptied.
    void CopyScreen();

    // The date and time line of the printout (tests fix it).
    void SetDateTimeText(std::function<std::string()> now) { dateTimeText_ = std::move(now); }

  private:
    SampleArray<int16_t>& Memory(int n);
    // Update, then one sweep with redrawSource set, whose picture stays as the background.
    void RedrawKept(int16_t source);
    void Redraw();
    void ShowError(const std::string& text);
    // Writes a whole file so that a failure leaves any old one as it was; says so when it fails.
    bool WriteFile(const std::string& path, const std::string& bytes);

    ScopeState& s_;
    PanelView& panel_;
    Screen& screen_;
    FileDialog& files_;
    MessageBox& messages_;
    Printer& printer_;
    Clipboard& clipboard_;
    ImageEncoder& images_;
    SoundFileReader& sounds_;
    std::function<std::string()> dateTimeText_;
};
