#include "platform/qt/QtPrinter.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinterInfo>

#include "platform/qt/QtImage.h"

namespace {
constexpr double kTwipsPerPoint = 20.0;
}

QtPrinter::QtPrinter() : printer_(QPrinter::HighResolution) {}

QtPrinter::~QtPrinter() {
    if (painter_ && painter_->isActive()) painter_->end();
}

bool QtPrinter::hasPrinter() {
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

void QtPrinter::setOutputFile(const std::string& path) {
    if (path.empty()) {
        printer_.setOutputFileName(QString());
        printer_.setOutputFormat(QPrinter::NativeFormat);
    } else {
        printer_.setOutputFormat(QPrinter::PdfFormat);
        printer_.setOutputFileName(QString::fromStdString(path));
    }
}

void QtPrinter::setOrientation(PageOrientation orientation) {
    printer_.setPageOrientation(orientation == PageOrientation::Landscape ? QPageLayout::Landscape
                                                                          : QPageLayout::Portrait);
}

PageOrientation QtPrinter::orientation() const {
    return printer_.pageLayout().orientation() == QPageLayout::Landscape
               ? PageOrientation::Landscape
               : PageOrientation::Portrait;
}

double QtPrinter::printableWidthTwips() {
    return printer_.pageLayout().paintRect(QPageLayout::Point).width() * kTwipsPerPoint;
}

double QtPrinter::printableHeightTwips() {
    return printer_.pageLayout().paintRect(QPageLayout::Point).height() * kTwipsPerPoint;
}

void QtPrinter::setLogicalWindow(double left, double top, double right, double bottom) {
    if (right == left || bottom == top) return;
    left_ = left;
    top_ = top;
    right_ = right;
    bottom_ = bottom;
}

QPainter* QtPrinter::Painter() {
    if (failed_) return nullptr;
    if (!painter_) {
        painter_ = std::make_unique<QPainter>();
        if (!painter_->begin(&printer_)) {
            painter_.reset();
            failed_ = true;
            return nullptr;
        }
    }
    return painter_.get();
}

// The painter's device coordinates start at the printable area's top left corner.
QPointF QtPrinter::ToDevice(double x, double y) const {
    return QPointF((x - left_) / (right_ - left_) * printer_.width(),
                   (y - top_) / (bottom_ - top_) * printer_.height());
}

void QtPrinter::paintImage(const Image& image, double x, double y, double width, double height) {
    QPainter* p = Painter();
    if (!p || image.empty()) return;
    p->drawImage(QRectF(ToDevice(x, y), ToDevice(x + width, y + height)).normalized(),
                 ToQImage(image));
}

void QtPrinter::printText(double x, double y, const std::string& text) {
    QPainter* p = Painter();
    if (!p) return;
    // Drawn in device units, so the default font keeps its point size whatever the window.
    const QPointF at = ToDevice(x, y);
    p->drawText(QRectF(at, QSizeF(printer_.width() * 4.0, printer_.height() * 4.0)),
                Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, QString::fromStdString(text));
}

bool QtPrinter::endDocument() {
    const bool failed = failed_;
    failed_ = false;
    if (!painter_) return !failed;
    const bool ended = painter_->end();
    painter_.reset();
    return ended;
}
