/*
 * Drives a QPrinter towards the system default printer or a PDF file. The first paintImage() or
 * printText() begins a painter through Painter(); for PDF output, BeginPdf() first points the
 * printer at a temporary file beside the target. endDocument() ends the painter, and EndPdf() then
 * commits that file over the target or discards it. A failed begin sets failed_, which turns later
 * painting into no-ops until endDocument() reports it and resets it.
 */
#include "platform/qt/QtPrinter.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinterInfo>

#include "platform/qt/QtImage.h"

namespace {

// Page layouts measure in points and a point is 20 twips, so a 500-point printable width gives
// 10000 twips.
constexpr double kTwipsPerPoint = 20.0;

QStringList SystemPrinterNames() {
    // The default printer is moved to the front, so useSystemPrinter() picks it; a default that is
    // not in the list leaves Qt's order as it is.
    QStringList names = QPrinterInfo::availablePrinterNames();
    const QString preferred = QPrinterInfo::defaultPrinterName();
    if (!preferred.isEmpty() && names.contains(preferred)) {
        names.removeAll(preferred);
        names.prepend(preferred);
    }
    return names;
}

}  // namespace

QtPrinter::QtPrinter(PrinterNames names)
    : names_(names ? std::move(names) : PrinterNames(SystemPrinterNames)),
      printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {}

QtPrinter::~QtPrinter() {
    if (painter_ && painter_->isActive()) painter_->end();
    DiscardTemporaryFile(temp_);
}

bool QtPrinter::useSystemPrinter() {
    const QStringList names = names_();
    if (names.isEmpty()) return false;
    // A QPrinter takes the system's printers when it is made: a fresh one sees one added since.
    const QPageLayout::Orientation kept = printer_->pageLayout().orientation();
    auto fresh = std::make_unique<QPrinter>(QPrinter::HighResolution);
    fresh->setPrinterName(names.first());
    fresh->setPageOrientation(kept);
    printer_ = std::move(fresh);
    // Switching to a printer drops the PDF target, so BeginPdf() no longer makes a temporary file.
    pdf_.clear();
    return true;
}

void QtPrinter::setOutputFile(const std::string& path) {
    // An empty path returns to native printer output. Otherwise the output becomes PDF, and this
    // name is swapped for a temporary one when painting begins.
    pdf_ = path;
    if (path.empty()) {
        printer_->setOutputFileName(QString());
        printer_->setOutputFormat(QPrinter::NativeFormat);
    } else {
        printer_->setOutputFormat(QPrinter::PdfFormat);
        printer_->setOutputFileName(QString::fromStdString(path));
    }
}

void QtPrinter::setOrientation(PageOrientation orientation) {
    printer_->setPageOrientation(orientation == PageOrientation::Landscape ? QPageLayout::Landscape
                                                                           : QPageLayout::Portrait);
}

PageOrientation QtPrinter::orientation() const {
    return printer_->pageLayout().orientation() == QPageLayout::Landscape
               ? PageOrientation::Landscape
               : PageOrientation::Portrait;
}

double QtPrinter::printableWidthTwips() {
    return printer_->pageLayout().paintRect(QPageLayout::Point).width() * kTwipsPerPoint;
}

double QtPrinter::printableHeightTwips() {
    return printer_->pageLayout().paintRect(QPageLayout::Point).height() * kTwipsPerPoint;
}

void QtPrinter::setLogicalWindow(double left, double top, double right, double bottom) {
    // A zero-width or zero-height window would make ToDevice() divide by zero, so it is ignored
    // and the previous window stays.
    if (right == left || bottom == top) return;
    left_ = left;
    top_ = top;
    right_ = right;
    bottom_ = bottom;
}

bool QtPrinter::BeginPdf() {
    // Any earlier temporary file is discarded and the printer writes to a fresh one, so the target
    // is replaced only once the document is complete.
    if (pdf_.empty()) return true;
    DiscardTemporaryFile(temp_);
    temp_ = CreateTemporaryBeside(pdf_);
    if (temp_.path.empty()) return false;
    printer_->setOutputFileName(QString::fromStdString(temp_.path));
    return true;
}

bool QtPrinter::EndPdf(bool painted) {
    if (pdf_.empty() || temp_.path.empty()) return painted;
    printer_->setOutputFileName(QString::fromStdString(pdf_));
    // An empty result from CommitTemporaryFile() counts as success; an unpainted document's
    // temporary file is discarded instead.
    const bool put = painted && CommitTemporaryFile(temp_).empty();
    if (!painted) DiscardTemporaryFile(temp_);
    temp_ = TemporaryFile{};
    return put;
}

QPainter* QtPrinter::Painter() {
    // After a failed begin, later paint calls of the same document do nothing rather than retry.
    if (failed_) return nullptr;
    if (!painter_) {
        if (!BeginPdf()) {
            failed_ = true;
            return nullptr;
        }
        painter_ = std::make_unique<QPainter>();
        if (!painter_->begin(printer_.get())) {
            painter_.reset();
            EndPdf(false);
            failed_ = true;
            return nullptr;
        }
    }
    return painter_.get();
}

// The painter's device coordinates start at the printable area's top left corner.
QPointF QtPrinter::ToDevice(double x, double y) const {
    // A linear map of the logical window onto device pixels: with a window from 0 to 1000 and a
    // printer 5000 pixels wide, x = 250 lands at 1250. A window with right < left flips the axis.
    return QPointF((x - left_) / (right_ - left_) * printer_->width(),
                   (y - top_) / (bottom_ - top_) * printer_->height());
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
    p->drawText(QRectF(at, QSizeF(printer_->width() * 4.0, printer_->height() * 4.0)),
                Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, QString::fromStdString(text));
}

bool QtPrinter::endDocument() {
    // failed_ is reset so the next document starts fresh; a failed document that never got a
    // painter still returns false.
    const bool failed = failed_;
    failed_ = false;
    if (!painter_) return !failed;
    const bool ended = painter_->end();
    painter_.reset();
    return EndPdf(ended);
}

bool QtPrinter::beginExternalDocument() {
    // A printer that went away leaves Qt writing a PDF to no file: nothing would be printed.
    if (printer_->outputFormat() == QPrinter::PdfFormat && pdf_.empty()) return false;
    return BeginPdf();
}

bool QtPrinter::endExternalDocument() {
    // Whether the printer ended in Error decides if the temporary PDF is committed or discarded.
    return EndPdf(printer_->printerState() != QPrinter::Error);
}
