/*
 * Provides the shared behaviour of instrument windows: a top-level widget that is deleted when
 * closed and closes on Escape, a Close button, and a captioned image for saving or printing.
 * CloseOnEscape is also used by the help windows. WithCaptionStrip places the picture above a
 * white strip whose first line is the window title with the current time, followed by the caller's
 * lines.
 */
#include "app/instruments/InstrumentWindow.h"

#include <QDateTime>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>


namespace {

// Closes the window it watches on an Escape that nothing inside took, as a dialog does. Not a
// shortcut: a shortcut fires after an open drop-down has already closed on the same key, so one
// Escape would close both the drop-down and the window.
class EscapeCloser : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->matches(QKeySequence::Cancel)) {
            // The filter is only installed on widgets, so the cast holds.
            static_cast<QWidget*>(watched)->close();
            // Returning true stops the key here.
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

void CloseOnEscape(QWidget* window) {
    // The closer is a child of the window, so it is deleted along with it.
    auto* closer = new EscapeCloser(window);
    closer->setObjectName("closeOnEscape");
    window->installEventFilter(closer);
}

InstrumentWindow::InstrumentWindow(std::string name, QWidget* parent)
    : QWidget(parent, Qt::Window), name_(std::move(name)) {
    setObjectName(QString::fromStdString(name_));
    setAttribute(Qt::WA_DeleteOnClose);
    CloseOnEscape(this);
}

QPushButton* InstrumentWindow::MakeCloseButton() {
    auto* button = new QPushButton(tr("&Close"), this);
    button->setObjectName("Close");
    connect(button, &QPushButton::clicked, this, &QWidget::close);
    return button;
}

QImage InstrumentWindow::WithCaptionStrip(const QImage& picture, const QStringList& lines) const {
    QStringList all{windowTitle() + "    " +
                    QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss")};
    all << lines;
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(13);
    const QFontMetrics metrics(font);
    const int pad = 8;
    const int lineHeight = metrics.lineSpacing();
    int width = picture.width();
    // The output is as wide as the picture or the widest line plus padding, whichever is greater.
    for (const QString& line : all) width = std::max(width, metrics.horizontalAdvance(line) + 2 * pad);
    // For example, with a line spacing of 16 and two extra lines, the strip is 3 × 16 + 16 = 64
    // pixels high.
    const int strip = int(all.size()) * lineHeight + 2 * pad;
    QImage out(width, picture.height() + strip, QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    p.drawImage(0, 0, picture);
    p.setPen(QColor(0x60, 0x60, 0x60));
    p.drawLine(0, picture.height(), width, picture.height());
    p.setPen(Qt::black);
    p.setFont(font);
    for (int i = 0; i < all.size(); ++i) {
        // The painter keeps its last font, so bold is set at the title and regular again only at
        // the second line.
        if (i == 0) {
            QFont bold = font;
            bold.setBold(true);
            p.setFont(bold);
        } else if (i == 1) {
            p.setFont(font);
        }
        // drawText takes a baseline position, so the ascent is added to the top of each line.
        p.drawText(pad, picture.height() + pad + i * lineHeight + metrics.ascent(), all[i]);
    }
    return out;
}
