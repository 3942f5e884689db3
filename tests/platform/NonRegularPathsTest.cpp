// Every reader and writer of the program given a path that is not a plain file: a FIFO (which
// blocks whoever opens it for reading until a writer comes), a device node, a folder, and a
// symbolic link to a file. Each comes back at once; the first three with the message the others
// give and nothing changed, the link read or written through while it stays a link. (The sound
// file reader, which is the platform's, has the same table in its own tests.)
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "logger/DataLogger.h"
#include "logger/LoggerRig.h"
#include "panel/FrontPanel.h"
#include "panel/RenderJob.h"
#include "panel/SettingsFile.h"
#include "panel/Startup.h"
#include "platform/Files.h"
#include "storage/DisplayStorage.h"
#include "support/FakeClipboard.h"
#include "support/FakeFileDialog.h"
#include "support/FakeImageEncoder.h"
#include "support/FakeMessageBox.h"
#include "support/FakePrinter.h"
#include "support/FakeSoundFileReader.h"
#include "support/RecordingSurface.h"
#include "support/SettingsLines.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

enum class Kind { Fifo, Device, Folder, Link };

const char* Name(Kind k) {
    switch (k) {
        case Kind::Fifo:
            return "FIFO";
        case Kind::Device:
            return "device node";
        case Kind::Folder:
            return "folder";
        case Kind::Link:
            return "link to a file";
    }
    return "";
}

std::string DataFile(const std::string& name) {
    return std::string(QM_TEST_DATA_DIR) + "/" + name;
}

// Makes the thing at path. A device node needs the right to make one; without it a link to
// /dev/null stands in, which every reader and writer must follow to the device.
void Make(Kind kind, const std::string& path, const std::string& content) {
    switch (kind) {
        case Kind::Fifo:
            ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
            break;
        case Kind::Device:
            if (::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
                fs::create_symlink("/dev/null", path);
            break;
        case Kind::Folder:
            fs::create_directory(path);
            fs::create_directory(path + "/inside");
            break;
        case Kind::Link:
            TempFolder::WriteAll(path + ".target", content);
            fs::create_symlink(fs::path(path).filename().string() + ".target", path);
            break;
    }
}

// Runs f and gives its time. Should it wait on the FIFO (the fault), the FIFO is opened for
// writing after a while, so the reader comes back and the test fails instead of hanging.
double SecondsTaken(const std::function<void()>& f, const std::string& fifo) {
    std::atomic<bool> done{false};
    std::thread release([&] {
        const auto late = std::chrono::steady_clock::now() + 1500ms;
        while (!done) {
            if (std::chrono::steady_clock::now() > late) {
                const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) ::close(fd);
            }
            std::this_thread::sleep_for(20ms);
        }
    });
    const auto start = std::chrono::steady_clock::now();
    f();
    const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - start;
    done = true;
    release.join();
    return taken.count();
}

// The instrument's readers and writers on one record, with fakes for what the user sees.
struct Rig {
    Rig() {
        front.SetStorage(&storage);
        SetStartupDefaults(*s);
        FinishStartup(*s);
        printer.installed = false;
        picture1.image = Image(449, 337, 1.0, ArgbOf(kBlack));
    }
    // The message shown last, or empty.
    static std::string Last(const FakeMessageBox& m) {
        return m.shown.empty() ? std::string() : m.shown.back().text;
    }

    std::unique_ptr<ScopeState> s = MakeScopeState();
    PanelView view;
    RecordingSurface picture1;
    RecordingSurface picture3;
    Screen screen{picture1, picture3};
    FakeMessageBox messages;
    FakeFileDialog dialog;
    FakePrinter printer;
    FakeClipboard clipboard;
    FakeImageEncoder images;
    FakeSoundFileReader sounds;
    DisplayStorage storage{*s, view, screen, dialog, messages, printer, clipboard, images, sounds};
    struct NoWindow : WindowHost {
        void Minimize() override {}
        void CloseWindow() override {}
    } window;
    struct NoCapture : CaptureCommands {
        void Start() override {}
        void Stop() override {}
        void CloseInput() override {}
    } capture;
    FrontPanel front{*s, view, screen, messages, window, capture};
    LoggerRig logger;
};

struct Operation {
    const char* name;
    const char* file;     // the name the path gets
    bool writes;          // a writer; else a reader
    std::string content;  // what a reader finds at the end of the link (a file it takes)
    // Runs the operation on path; gives its message, or empty when it succeeded. A reader that
    // by design says nothing (the settings file at start-up) gives "silent" when it read
    // nothing and empty when it read the file.
    std::function<std::string(Rig&, const std::string&)> run;
};

std::vector<Operation> Operations() {
    const std::string settings = [] {
        std::vector<std::string> lines = FirstStartSettingsLines();
        lines[0] = "25";
        return JoinSettingsLines(lines);
    }();
    return {
        {"Files: ReadRegularFile", "f", false, "bytes",
         [](Rig&, const std::string& p) { return ReadRegularFile(p, 100).error; }},
        {"Files: WriteFileAtomically", "f", true, "",
         [](Rig&, const std::string& p) { return WriteFileAtomically(p, "new"); }},
        {"face's Load, display file", "in.odf", false,
         TempFolder::ReadAll(DataFile("odf/smallest.odf")),
         [](Rig& r, const std::string& p) {
             r.storage.LoadFile1(p);
             return Rig::Last(r.messages);
         }},
        {"face's Save, display file", "out.odf", true, "",
         [](Rig& r, const std::string& p) {
             r.storage.SaveFile1(p);
             return Rig::Last(r.messages);
         }},
        {"face's Save, WAV", "out.wav", true, "",
         [](Rig& r, const std::string& p) {
             r.storage.SaveWav(p);
             return Rig::Last(r.messages);
         }},
        {"face's Save, PNG", "out.png", true, "",
         [](Rig& r, const std::string& p) {
             r.storage.SavePng(p);
             return Rig::Last(r.messages);
         }},
        {"Plot into a PDF", "out.pdf", true, "",
         [](Rig& r, const std::string& p) {
             r.dialog.Choose(p);
             r.storage.PrintDisplay();
             // The fake printer writes no file: the page it was given stands for it.
             if (r.messages.shown.empty() && r.printer.documentsEnded == 1)
                 TempFolder::WriteAll(r.printer.outputFiles.front(), "new");
             return Rig::Last(r.messages);
         }},
        {"logger's Load", "in.log", false,
         TempFolder::ReadAll(DataFile("logger/three-samples.log")),
         [](Rig& r, const std::string& p) {
             r.logger.logger.LoadChosen(p);
             return Rig::Last(r.logger.messages);
         }},
        {"logger's Save", "out.log", true, "",
         [](Rig& r, const std::string& p) {
             r.logger.logger.SaveChosen(p);
             return Rig::Last(r.logger.messages);
         }},
        {"logger's Export", "out.csv", true, "",
         [](Rig& r, const std::string& p) {
             r.logger.logger.ExportChosen(p);
             return Rig::Last(r.logger.messages);
         }},
        {"settings file at start-up", "tamrikinit", false, settings,
         [](Rig& r, const std::string& p) {
             r.s->settingsPath = p;
             ReadSettingsFile(*r.s);
             return r.s->zoom == 25.0f ? std::string() : std::string("silent");
         }},
        {"settings file at Off", "tamrikinit", true, "",
         [](Rig& r, const std::string& p) {
             r.s->settingsPath = p;
             std::string why;
             WriteSettingsFile(*r.s, &why);
             return why;
         }},
        {"renderer's input, display file", "in.odf", false,
         TempFolder::ReadAll(DataFile("odf/smallest.odf")),
         [](Rig& r, const std::string& p) {
             RenderOptions o;
             o.input = p;
             o.png = "unused.png";
             return RunRender(o, r.screen, r.sounds).error;
         }},
        {"renderer's --settings", "bench", false, settings,
         [](Rig& r, const std::string& p) {
             RenderOptions o;
             o.input = DataFile("odf/smallest.odf");
             o.settings = p;
             o.png = "unused.png";
             return RunRender(o, r.screen, r.sounds).error;
         }},
    };
}

TEST(NonRegularPaths, EveryReaderAndWriterRefusesThemAtOnceAndFollowsALink) {
    const Kind kinds[] = {Kind::Fifo, Kind::Device, Kind::Folder, Kind::Link};
    for (const Operation& op : Operations()) {
        for (Kind kind : kinds) {
            const std::string what = std::string(op.name) + " on a " + Name(kind);
            TempFolder folder;
            const std::string path = folder.file(op.file);
            Make(kind, path, op.writes ? std::string("old") : op.content);
            Rig rig;
            std::string message;
            const double seconds = SecondsTaken([&] { message = op.run(rig, path); },
                                                kind == Kind::Fifo ? path : std::string());
            // A link is followed and the work done, which takes what it takes (the renderer
            // sweeps); only a refusal must be immediate.
            if (kind != Kind::Link) {
                EXPECT_LT(seconds, 1.0) << what;
            }

            if (kind == Kind::Link) {
                EXPECT_EQ(message, "") << what;
                EXPECT_TRUE(fs::is_symlink(path)) << what << ": the link was replaced";
                if (op.writes) {
                    EXPECT_NE(TempFolder::ReadAll(path + ".target"), "old") << what;
                }
                continue;
            }
            const char* expected =
                kind == Kind::Folder ? "it is a folder" : "it is not a regular file";
            if (std::string(op.name) == "settings file at start-up") {
                EXPECT_EQ(message, "silent") << what;
            } else {
                EXPECT_NE(message.find(expected), std::string::npos) << what << ": " << message;
            }
            // Nothing was put in its place.
            const fs::file_type left = kind == Kind::Fifo     ? fs::file_type::fifo
                                       : kind == Kind::Folder ? fs::file_type::directory
                                                              : fs::status(path).type();
            EXPECT_EQ(fs::status(path).type(), left) << what;
            if (kind == Kind::Device) {
                EXPECT_EQ(left, fs::file_type::character) << what;
            }
            if (kind == Kind::Folder) {
                EXPECT_TRUE(fs::exists(path + "/inside")) << what;
            }
            EXPECT_EQ(TempFolder::Names(folder.path()).size(), 1u) << what << ": a file was left";
        }
    }
    EXPECT_EQ(fs::status("/dev/null").type(), fs::file_type::character);
}

}  // namespace
