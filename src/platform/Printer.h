#pragma once
// The one printer object of the program: the system's default printer, or a PDF file when the
// caller names one. A document begins with the first thing painted on it and is sent by
// endDocument(); the page orientation set stays for later documents. UI thread only.

#include <optional>
#include <string>

#include "core/Image.h"

class FileDialog;
class MessageBox;

enum class PageOrientation { Portrait, Landscape };

class Printer {
  public:
    virtual ~Printer() = default;

    // Looks at the printers the system has now and sends later documents to its default one;
    // false when it has none. Printers come and go while the program runs, so every printout
    // asks again.
    virtual bool useSystemPrinter() = 0;
    // Later documents go into a PDF file at path, which is written under another name and takes
    // the path's place only once the document is complete; an empty path goes back to the
    // printer.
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

// Where the next document goes, chosen from the printers there are now: true with printer set
// to the system's printer and pdf empty, or with printer set to write the PDF file the user
// named (asked before an existing file is replaced, told when it cannot be written there). False
// when the user cancels or the file cannot be written; nothing is printed then.
struct PrintTarget {
    std::string pdf;  // the PDF file written; empty for the printer
};
std::optional<PrintTarget> ChoosePrintTarget(Printer& printer, FileDialog& files,
                                             MessageBox& messages);

// After the document: back to the printer, and a message when the page was not taken.
void FinishPrintTarget(const PrintTarget& target, bool sent, Printer& printer,
                       MessageBox& messages);
