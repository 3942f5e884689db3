#pragma once
// The one printer object of the program: the system's default printer, or a PDF file when the
// caller names one. A document begins with the first thing painted on it and is sent by
// endDocument(); the page orientation set stays for later documents. UI thread only.

#include <string>

#include "core/Image.h"

enum class PageOrientation { Portrait, Landscape };

class Printer {
  public:
    virtual ~Printer() = default;

    // Whether the system has a printer to print on.
    virtual bool hasPrinter() = 0;
    // Later documents go into a PDF file at path; an empty path goes back to the printer.
    virtual void setOutputFile(const std::string& path) = 0;

    virtual void setOrientation(PageOrientation orientation) = 0;
    virtual PageOrientation orientation() const = 0;

    // The printable area of the page, in twips (1/1440 inch).
    virtual double printableWidthTwips() = 0;
    virtual double printableHeightTwips() = 0;
    // Logical coordinates from (left, top) at the printable area's top left corner to
    // (right, bottom) at its bottom right; y grows downwards when bottom > top.
    virtual void setLogicalWindow(double left, double top, double right, double bottom) = 0;
    // An image with its top left corner at (x, y), spanning width x height logical units.
    virtual void paintImage(const Image& image, double x, double y, double width,
                            double height) = 0;
    // One line of text in the printer's default font, its top left corner at (x, y).
    virtual void printText(double x, double y, const std::string& text) = 0;
    // Sends the page. False when the printer or the file did not take it (nothing begun is
    // not a failure).
    virtual bool endDocument() = 0;
};
