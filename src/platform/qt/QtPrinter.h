#pragma once
// The program's one printer on Qt PrintSupport: the system's default printer as it is at each
// printout, or a PDF file. A painter is begun on the first thing painted and ended by
// endDocument(). UI thread only.

#include <QPrinter>
#include <QStringList>
#include <functional>
#include <memory>

#include "platform/Files.h"
#include "platform/Printer.h"

class QPainter;

class QtPrinter : public Printer {
  public:
    // The names of the printers the system has, its default first; tests give their own.
    using PrinterNames = std::function<QStringList()>;
    explicit QtPrinter(PrinterNames names = {});
    ~QtPrinter() override;
    QtPrinter(const QtPrinter&) = delete;
    QtPrinter& operator=(const QtPrinter&) = delete;

    // The Qt printer itself, for printing a rich-text document on it (QTextDocument::print).
    // Use it only between documents of this object, never while one is being painted; a
    // useSystemPrinter() may replace it.
    QPrinter& device() { return *printer_; }

    bool useSystemPrinter() override;
    void setOutputFile(const std::string& path) override;
    void setOrientation(PageOrientation orientation) override;
    PageOrientation orientation() const override;
    double printableWidthTwips() override;
    double printableHeightTwips() override;
    void setLogicalWindow(double left, double top, double right, double bottom) override;
    void paintImage(const Image& image, double x, double y, double width, double height) override;
    void printText(double x, double y, const std::string& text) override;
    bool endDocument() override;

    // For a document printed on device() by someone else: the PDF file, if one is being written,
    // is begun before (false: print nothing) and put in its place after (false: it failed).
    bool beginExternalDocument();
    bool endExternalDocument();

  private:
    // The painter of the document in progress, begun if need be; null when it cannot begin.
    QPainter* Painter();
    QPointF ToDevice(double x, double y) const;
    // A PDF document is painted into a temporary file beside the one named.
    bool BeginPdf();
    bool EndPdf(bool painted);

    PrinterNames names_;
    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<QPainter> painter_;
    std::string pdf_;
    TemporaryFile temp_;
    bool failed_ = false;
    double left_ = 0.0;
    double top_ = 0.0;
    double right_ = 1.0;
    double bottom_ = 1.0;
};
