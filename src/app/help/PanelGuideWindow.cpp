#include "app/help/PanelGuideWindow.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <algorithm>

#include "app/face/FacePainter.h"
#include "app/help/GuidePicture.h"
#include "app/instruments/InstrumentWindow.h"

namespace {

QRect Pixels(int left, int top, int width, int height) {
    return QRect(left / kTwipsPerPixel, top / kTwipsPerPixel, width / kTwipsPerPixel,
                 height / kTwipsPerPixel);
}

// The picture, repainted by the window itself at the screen's pixel ratio.
class GuideCanvas : public QWidget {
  public:
    explicit GuideCanvas(QWidget* parent) : QWidget(parent) {
        setObjectName("GuidePicture");
        setMinimumSize(kGuidePictureWidth, kGuidePictureHeight);
        setAutoFillBackground(true);
        // The guide's main area: it holds the focus Escape closes the guide from.
        setFocusPolicy(Qt::StrongFocus);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, Qt::white);
        setPalette(pal);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        if (picture_.isNull() || picture_.devicePixelRatio() != devicePixelRatioF())
            picture_ = PaintGuidePicture(devicePixelRatioF());
        QPainter(this).drawImage(QPointF(0, 0), picture_);
    }

  private:
    QImage picture_;
};

}  // namespace

PanelGuideWindow::PanelGuideWindow(ScopeState& s, std::function<InputListing()> listInputs,
                                   HelpHost& help, Command runCommand,
                                   QList<QAction*> instruments, QWidget* parent)
    : QMainWindow(parent),
      s_(s),
      listInputs_(std::move(listInputs)),
      help_(help),
      runCommand_(std::move(runCommand)) {
    setObjectName("helpform");
    setWindowTitle("Help");
    setAttribute(Qt::WA_DeleteOnClose);

    auto* canvas = new GuideCanvas(this);
    setCentralWidget(canvas);
    canvas->setFocus(Qt::OtherFocusReason);

    // The captions over the picture: a bold sans serif of the face, centred and wrapped. The
    // stand-in face runs wider than the design's, so it is narrowed a little, and a caption
    // that still needs more lines grows downwards rather than losing its last words.
    QFont captionFont = ToQFont({"MS Sans Serif", 8.25, true});
    captionFont.setStretch(90);
    const auto captions = GuideCaptions();
    for (int i = 0; i < int(captions.size()); ++i) {
        const GuideCaption& c = captions[i];
        auto* label =
            new QLabel(QString::fromUtf8(c.text.data(), qsizetype(c.text.size())), canvas);
        label->setObjectName(QString("Label1_%1").arg(i));
        label->setGeometry(Pixels(c.left, c.top, c.width, c.height));
        label->setFont(captionFont);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setWordWrap(true);
        label->resize(label->width(),
                      std::max(label->height(), label->heightForWidth(label->width())));
        label->setAttribute(Qt::WA_TranslucentBackground);
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, ToQColor(GuideCaptionColor(i)));
        label->setPalette(pal);
    }

    // The input chooser, in front of the picture and the captions, hidden until asked for.
    frame1_ = new QGroupBox("Record Source", canvas);
    frame1_->setObjectName("Frame1");
    frame1_->setGeometry(Pixels(0, 0, 4455, 1575));
    frame1_->setAutoFillBackground(true);
    command1_ = new QPushButton("EXIT", frame1_);
    command1_->setObjectName("Command1");
    command1_->setGeometry(Pixels(2880, 240, 1095, 255));
    list1_ = new QListWidget(frame1_);
    list1_->setObjectName("List1");
    list1_->setGeometry(Pixels(120, 600, 4215, 840));
    // Names are shown whole; a long one scrolls rather than being cut.
    list1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list1_->setTextElideMode(Qt::ElideNone);
    frame1_->hide();
    frame1_->raise();

    // Alt and the underlined letter reach each menu from the keyboard.
    QAction* setup = menuBar()->addAction("&Soundcard Setup");
    setup->setObjectName("mnuSetup");
    QAction* more = menuBar()->addAction("&More Help");
    more->setObjectName("mnuHelp2");
    if (!instruments.isEmpty()) {
        QMenu* menu = menuBar()->addMenu("&Instruments");
        menu->setObjectName("mnuInstruments");
        menu->addActions(instruments);
    }
    // Closes without a window manager too.
    QAction* close = menuBar()->addAction("&Close");
    close->setObjectName("mnuClose");
    connect(close, &QAction::triggered, this, &QWidget::close);
    // Escape closes the guide from its main area; in the chooser it closes the chooser alone.
    CloseOnEscape(this);
    frame1_->installEventFilter(this);
    connect(setup, &QAction::triggered, this, &PanelGuideWindow::ShowChooser);
    connect(more, &QAction::triggered, this, [this] { help_.ShowTopics(); });
    connect(command1_, &QPushButton::clicked, this, &PanelGuideWindow::HideChooser);
    // A choice is a selection the user makes (a click, or the arrow keys). Only the current row
    // moves when the list takes the focus with nothing selected, and that chooses nothing.
    connect(list1_, &QListWidget::itemSelectionChanged, this, [this] {
        if (filling_) return;
        const QList<QListWidgetItem*> chosen = list1_->selectedItems();
        if (chosen.isEmpty()) return;
        const int row = list1_->row(chosen.front());
        runCommand_([this, row] { ChooseInput(s_, listing_, row); });
    });

    // Placed at 60, 630 twips; the client area holds the whole 800 x 550 picture below the
    // menu bar.
    move(60 / kTwipsPerPixel, 630 / kTwipsPerPixel);
    int bottom = kGuidePictureHeight;
    for (const QLabel* label : canvas->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        bottom = std::max(bottom, label->geometry().bottom() + 1);
    resize(12015 / kTwipsPerPixel, bottom + menuBar()->sizeHint().height());
    FillDeviceList();
}

void PanelGuideWindow::FillDeviceList() {
    filling_ = true;
    list1_->clear();
    int selected = -1;
    runCommand_([&] {
        listing_ = listInputs_ ? listInputs_() : InputListing{};
        selected = ChosenEntry(s_, listing_);
    });
    for (const std::string& name : listing_.names) {
        auto* item = new QListWidgetItem(QString::fromStdString(name), list1_);
        item->setToolTip(item->text());
    }
    // The chosen input highlighted; none when it is not listed (unplugged, server down).
    list1_->setCurrentRow(selected);
    if (selected < 0) list1_->clearSelection();
    filling_ = false;
}

void PanelGuideWindow::ShowChooser() {
    // The list follows the sound server: a device plugged in since shows up.
    FillDeviceList();
    frame1_->show();
    frame1_->raise();
    // The arrow keys choose at once.
    list1_->setFocus(Qt::OtherFocusReason);
}

void PanelGuideWindow::HideChooser() {
    frame1_->hide();
    centralWidget()->setFocus(Qt::OtherFocusReason);
}

bool PanelGuideWindow::eventFilter(QObject* watched, QEvent* e) {
    if (watched == frame1_ && e->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(e)->matches(QKeySequence::Cancel)) {
        HideChooser();
        return true;
    }
    return QMainWindow::eventFilter(watched, e);
}
