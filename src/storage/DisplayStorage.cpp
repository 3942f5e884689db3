/*
 * Backs the scope's display storage actions: four snapshot memories, saving the samples as a
 * display file, WAV or PNG, loading a display or sound file, printing and copying the screen. Each
 * action that changes the samples ends in RedrawKept. RedrawKept redraws with a redraw source set
 * and keeps the result as the screen's background. Failures show a warning box and leave the state
 * unchanged.
 */
#include "storage/DisplayStorage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "engine/Render.h"
#include "platform/Files.h"
#include "storage/DisplayFile.h"
#include "storage/WavFile.h"

namespace {

// The screen's logical scale and its drawing area in twips and pixels.
constexpr double kScreenUnitsAcross = 8980.0;
constexpr double kScreenUnitsDown = 5055.0;
constexpr double kDrawingTwipsAcross = 6675.0;
constexpr double kDrawingTwipsDown = 4995.0;
constexpr int kDrawingPixelsAcross = 445;
constexpr int kDrawingPixelsDown = 333;

// Where the printout puts the picture and its five lines, in screen units around the page centre.
constexpr double kPictureLeft = 400.0;
constexpr double kPictureTop = -800.0;

// The largest display file worth reading: every value with its line end and some blanks.
constexpr std::size_t kMaxDisplayFileBytes = 16u << 20;

std::string LocalDateTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[128];
    // The locale's own date and time forms.
    const std::size_t n = std::strftime(text, sizeof text, "%x %X", &local);
    return std::string(text, n);
}

}  // namespace

Image ScreenDrawingArea(const Surface& picture1) {
    const Image whole = picture1.currentImage();
    if (whole.empty()) return whole;
    // A ratio of 0 or less counts as 1. At a ratio of 2.0 the area is 890 by 666 pixels, cut from
    // the image's centre. When the image is smaller, the area takes its whole width or height
    // instead.
    const double ratio = whole.pixelRatio > 0.0 ? whole.pixelRatio : 1.0;
    const int w =
        std::min(whole.width, static_cast<int>(std::lround(kDrawingPixelsAcross * ratio)));
    const int h = std::min(whole.height, static_cast<int>(std::lround(kDrawingPixelsDown * ratio)));
    const int left = (whole.width - w) / 2;
    const int top = (whole.height - h) / 2;
    Image area(w, h, ratio);
    for (int y = 0; y < h; ++y)
        std::copy_n(&whole.pixels[static_cast<std::size_t>(top + y) * whole.width + left], w,
                    &area.pixels[static_cast<std::size_t>(y) * w]);
    return area;
}

Image ComplementImage(Image image) {
    // Inverts red, green and blue and forces alpha to opaque. For example, 0xFF000000 becomes
    // 0xFFFFFFFF.
    for (uint32_t& p : image.pixels) p = 0xFF000000u | (~p & 0x00FFFFFFu);
    return image;
}

DisplayStorage::DisplayStorage(ScopeState& s, PanelView& panel, Screen& screen, FileDialog& files,
                               MessageBox& messages, Printer& printer, Clipboard& clipboard,
                               ImageEncoder& images, SoundFileReader& sounds)
    : s_(s),
      panel_(panel),
      screen_(screen),
      files_(files),
      messages_(messages),
      printer_(printer),
      clipboard_(clipboard),
      images_(images),
      sounds_(sounds),
      dateTimeText_(LocalDateTime) {}

void DisplayStorage::Redraw() {
    doscope(s_, panel_, screen_);
}

// Update runs before the redraw. The picture drawn with `source` set becomes the background, and
// then redrawSource is put back to 0 for later redraws.
void DisplayStorage::RedrawKept(int16_t source) {
    Update(s_, panel_);
    s_.redrawSource = source;
    Redraw();
    screen_.picture1.setBackgroundFromCurrentImage();
    s_.redrawSource = 0;
}

void DisplayStorage::ShowError(const std::string& text) {
    messages_.show(text, "", MessageIcon::Warning);
}

// ---------------------------------------------------------------------------------------------
// Snapshot memories

SampleArray<int16_t>& DisplayStorage::Memory(int n) {
    // Any number other than 2, 3 or 4 selects the first memory. Both callers check 1 to 4 before
    // getting here.
    switch (n) {
        case 2:
            return s_.snapshot2;
        case 3:
            return s_.snapshot3;
        case 4:
            return s_.snapshot4;
        default:
            return s_.snapshot1;
    }
}

void DisplayStorage::StoreSnapshot(int n) {
    if (n < 1 || n > 4) return;
    // Index 0 stays out; the count never reaches past the arrays whatever a file set.
    const int32_t last = std::min(s_.bufferBytes, kSampleArraySize - 1);
    SampleArray<int16_t>& memory = Memory(n);
    for (int32_t i = 1; i <= last; ++i) memory[i] = s_.samples[i];
}

void DisplayStorage::RecallSnapshot(int n) {
    if (n < 1 || n > 4) return;
    const int32_t last = std::min(s_.bufferBytes, kSampleArraySize - 1);
    const SampleArray<int16_t>& memory = Memory(n);
    for (int32_t i = 1; i <= last; ++i) s_.samples[i] = memory[i];
    // A recall redraws with source 2, while both file loads use source 1.
    RedrawKept(2);
}

// ---------------------------------------------------------------------------------------------
// Display data file

void DisplayStorage::SaveCommand() {
    const std::optional<FileChoice> chosen =
        files_.save("", {kDisplayFileFilter, kWavFilter, kPngFilter});
    if (!chosen) return;
    // The index follows the order of the filters passed to save: 1 is WAV, 2 is PNG, and any other
    // index writes a display file.
    switch (chosen->filter) {
        case 1:
            SaveWav(chosen->path);
            break;
        case 2:
            SavePng(chosen->path);
            break;
        default:
            SaveFile1(chosen->path);
    }
}

void DisplayStorage::LoadCommand() {
    const std::optional<FileChoice> chosen =
        files_.open("", {kDisplayFileFilter, kSoundFilesFilter});
    if (!chosen) return;
    if (chosen->filter == 1)
        LoadSoundFile(chosen->path);
    else
        LoadFile1(chosen->path);
}

bool DisplayStorage::WriteFile(const std::string& path, const std::string& bytes) {
    // An empty reason from WriteFileAtomically means the file was written.
    const std::string why = WriteFileAtomically(path, bytes);
    if (why.empty()) return true;
    ShowError("Cannot save " + path + ":\n" + why +
              ". Any earlier file of that name is unchanged.");
    return false;
}

bool DisplayStorage::SaveFile1(const std::string& path) {
    // The file holds bufferBytes values starting at index 0. A negative bufferBytes gives a file
    // that holds only the count 0.
    const int32_t count = std::clamp(s_.bufferBytes, 0, kSampleArraySize);
    return WriteFile(path, FormatDisplayFile(s_.samples.data(), count));
}

bool DisplayStorage::SaveWav(const std::string& path) {
    const std::optional<std::string> file = NameToWrite(path, ".wav", messages_);
    if (!file) return false;
    // The WAV takes half as many values as the display file does.
    const int32_t count = std::clamp(s_.bufferBytes / 2, 0, kSampleArraySize);
    return WriteFile(*file, FormatWav(s_.samples.data(), count));
}

bool DisplayStorage::SavePng(const std::string& path) {
    const std::optional<std::string> file = NameToWrite(path, ".png", messages_);
    if (!file) return false;
    const std::string png = images_.EncodePng(ScreenDrawingArea(screen_.picture1));
    if (png.empty()) {
        ShowError("Cannot save " + *file + ":\nthe screen's picture could not be encoded.");
        return false;
    }
    return WriteFile(*file, png);
}

bool DisplayStorage::LoadSoundFile(const std::string& path) {
    // Frames are stereo pairs, so bufferBytes of 32000 asks for 8000 frames and copies at most
    // 16000 values. A shorter sound fills only the start of the samples.
    const int32_t frames = std::clamp(s_.bufferBytes / 4, 0, kSampleArraySize / 2);
    const SoundFileFrames sound = sounds_.Read(path, 0, frames);
    if (!sound.ok() || sound.samples.empty()) {
        ShowError("Cannot load " + path + ":\n" + (sound.ok() ? "it holds no sound" : sound.error) +
                  ". Nothing was changed.");
        return false;
    }
    const std::size_t values = std::min(sound.samples.size(), static_cast<std::size_t>(frames) * 2);
    std::copy_n(sound.samples.begin(), values, s_.samples.begin());
    // loadedFrames counts pairs, and bufferBytes keeps its value, unlike a display file load.
    s_.loadedFrames = static_cast<int32_t>(values / 2);
    RedrawKept(1);
    if (!sound.endsEarly.empty()) {
        char loaded[32];
        // The duration is the number of loaded frames divided by kSoundFileRate, shown with three
        // decimals.
        std::snprintf(loaded, sizeof loaded, "%.3f s",
                      static_cast<double>(values / 2) / kSoundFileRate);
        ShowError("Loaded " + path + " in part:\n" + sound.endsEarly + ". The first " + loaded +
                  " of it were loaded.");
    }
    return true;
}

bool DisplayStorage::LoadFile1(const std::string& path) {
    FileBytes read = ReadRegularFile(path, kMaxDisplayFileBytes + 1);
    // The read is capped one byte past the limit, so a size above the limit means the file is
    // larger than allowed.
    if (read.ok() && read.bytes.size() > kMaxDisplayFileBytes)
        read.error = "it is far larger than any display file";
    DisplayFileContents contents;
    if (read.ok()) contents = ParseDisplayFile(read.bytes);
    // A read failure's reason comes first; otherwise the parser's reason is used, which is empty
    // when the file was accepted.
    const std::string& error = read.ok() ? contents.error : read.error;
    if (!error.empty()) {
        ShowError("Cannot load " + path + ":\n" + error + ". Nothing was changed.");
        return false;
    }
    const int32_t count = static_cast<int32_t>(contents.values.size());
    std::copy(contents.values.begin(), contents.values.end(), s_.samples.begin());
    // The file's count becomes bufferBytes, which sets how much the snapshots and saves cover from
    // then on.
    s_.bufferBytes = count;
    s_.loadedFrames = count / 2;
    RedrawKept(1);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Printout and copy

void DisplayStorage::PrintDisplay() {
    // The printer there is now; without one the page goes into a PDF file, if the user names
    // one.
    const std::optional<PrintTarget> target = ChoosePrintTarget(printer_, files_, messages_);
    if (!target) return;

    // A logical unit on paper has the size it has on the screen; the page centre is the
    // screen's centre.
    s_.printWidth = static_cast<float>(printer_.printableWidthTwips() * kScreenUnitsAcross /
                                       kDrawingTwipsAcross);
    s_.printHeight =
        static_cast<float>(printer_.printableHeightTwips() * kScreenUnitsDown / kDrawingTwipsDown);
    s_.printCenterX = static_cast<float>(kScreenUnitsAcross / 2.0);
    s_.printCenterY = static_cast<float>(kScreenUnitsDown / 2.0);
    const double halfW = s_.printWidth / 2.0;
    const double halfH = s_.printHeight / 2.0;
    // The window is centred on 4490, 2527.5 and spans the computed width and height.
    printer_.setLogicalWindow(s_.printCenterX - halfW, s_.printCenterY - halfH,
                              s_.printCenterX + halfW, s_.printCenterY + halfH);

    // printBW selects single-colour traces for this one redraw only; monoTraces returns to 0 once
    // the picture has been taken.
    s_.monoTraces = s_.printBW != 0 ? 1 : 0;
    Redraw();
    screen_.picture1.setBackgroundFromCurrentImage();
    // The drawing is complemented before printing, so a black background prints as white.
    const Image page = ComplementImage(screen_.picture1.currentImage());
    s_.monoTraces = 0;

    printer_.paintImage(page, kPictureLeft, kPictureTop, kScreenUnitsAcross, kScreenUnitsDown);
    const std::string unit = panel_.Label3.text;
    const struct {
        double x, y;
        std::string text;
    } lines[] = {
        {3725, 4100, s_.msPerDivText + " ms/div"},
        {3725, 4300, "Left = " + panel_.Text9.text + unit},
        {3725, 4500, "Right = " + panel_.Text12.text + unit},
        {3200, -800, panel_.Text1.text},
        {4025, -1000, dateTimeText_()},
    };
    for (const auto& line : lines) {
        // Each text passes through printLine, which afterwards keeps the last one, the date and
        // time.
        s_.printLine = line.text;
        printer_.printText(line.x, line.y, s_.printLine);
    }
    // Whether endDocument reports the page as sent decides what FinishPrintTarget tells the user,
    // and the screen is redrawn afterwards.
    const bool sent = printer_.endDocument();
    FinishPrintTarget(*target, sent, printer_, messages_);
    Redraw();
}

void DisplayStorage::CopyScreen() {
    // The clipboard gets the centred drawing area of the current picture; the background is
    // cleared only after that copy has been made.
    screen_.picture1.setBackgroundFromCurrentImage();
    clipboard_.clear();
    clipboard_.setImage(ScreenDrawingArea(screen_.picture1));
    // The kept background becomes empty black: recalled, loaded and persistent traces go.
    screen_.picture1.clearBackgroundPicture();
    Redraw();
}
