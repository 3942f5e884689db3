#pragma once
// The program's one printer on Qt PrintSupport: the system's default printer, or a PDF file.
// A painter is begun on the first thing painted and ended by endDocument(). UI thread only.

#include <QPrinter>
#include <memory>

#include "platform/Printer.h"

class QPainter;

class QtPrinter : public Printer {
  public:
    QtPrinter();
    ~QtPrinter() override;
    QtPrinter(const QtPrinter&) = delete;
    QtPrinter& operator=(const QtPrinter&) = delete;

    // The Qt printer itself, for printing a rich-text document on it (QTextDocument::print).
    // Use it only between documents of this object, never while one is being painted.
    QPrinter& device() { return printer_; }

    bool hasPrinter() override;
    void setOutputFile(const std::string& path) override;
    void setOrientation(PageOrientation orientation) override;
    PageOrientation orientation() const override;
    double printableWidthTwips() override;
    double printableHeightTwips() override;
    void setLogicalWindow(double left, double top, double right, double bottom) override;
    void paintImage(const Image& image, double x, double y, double width, double height) override;
    void printText(double x, double y, const std::string& text) override;
    bool endDocument() override;

  private:
    // The painter of the document in progress, begun if need be; null when it cannot begin.
    QPainter* Painter();
    QPointF ToDevice(double x, double y) const;

    QPrinter printer_;
    std::unique_ptr<QPainter> painter_;
    bool failed_ = false;
    double left_ = 0.0;
    double top_ = 0.0;
    double right_ = 1.0;
    double bottom_ = 1.0;
};
