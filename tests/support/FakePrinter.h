#pragma once
// A Printer for tests: a printer that records every call of a document in order, with a page of
// a size the test chooses. Like a real one it is bound to the printer that was there when it was
// last asked: a document sent with neither that printer nor a file fails.

#include <functional>
#include <string>
#include <vector>

#include "platform/Printer.h"

class FakePrinter : public Printer {
  public:
    struct Text {
        double x, y;
        std::string text;
    };
    struct Picture {
        Image image;
        double x, y, width, height;
    };

    bool useSystemPrinter() override {
        ++printerLookups;
        bound = installed;
        return bound;
    }
    void setOutputFile(const std::string& path) override {
        outputFile = path;
        outputFiles.push_back(path);
    }
    void setOrientation(PageOrientation o) override { orientationValue = o; }
    PageOrientation orientation() const override { return orientationValue; }
    double printableWidthTwips() override { return widthTwips; }
    double printableHeightTwips() override { return heightTwips; }
    void setLogicalWindow(double l, double t, double r, double b) override {
        window = {l, t, r, b};
        calls.push_back("window");
    }
    void paintImage(const Image& image, double x, double y, double w, double h) override {
        pictures.push_back({image, x, y, w, h});
        calls.push_back("image");
        if (duringPrint) duringPrint();
    }
    void printText(double x, double y, const std::string& t) override {
        texts.push_back({x, y, t});
        calls.push_back("text");
    }
    bool endDocument() override {
        ++documentsEnded;
        calls.push_back("end");
        return endSucceeds && (bound || !outputFile.empty());
    }

    bool installed = true;
    bool bound = false;
    int printerLookups = 0;
    bool endSucceeds = true;
    double widthTwips = 11520;  // 8 x 10.5 inches of printable paper
    double heightTwips = 15120;
    PageOrientation orientationValue = PageOrientation::Portrait;
    std::string outputFile;
    std::vector<std::string> outputFiles;
    struct {
        double left = 0, top = 0, right = 0, bottom = 0;
    } window;
    std::vector<Picture> pictures;
    std::vector<Text> texts;
    std::vector<std::string> calls;
    int documentsEnded = 0;
    // Runs while the page is painted, as a click or a finished buffer might.
    std::function<void()> duringPrint;
};
