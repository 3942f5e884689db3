/*
 * Turns an RtfDocument into QTextDocument blocks. Each paragraph becomes one block with its
 * alignment and margins converted from twips, and each run is inserted with its own character
 * format. Consecutive bulleted paragraphs share a single disc list.
 */
#include "app/help/RichTextView.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextListFormat>

#include "app/face/FacePainter.h"

namespace {

// Twips to the document's units: points at 72 per inch, which Qt scales for the screen.
qreal Points(int twips) {
    // For example, 240 twips gives 12 points.
    return twips / 20.0;
}

Qt::Alignment AlignmentOf(RtfAlign a) {
    switch (a) {
        case RtfAlign::Center:
            return Qt::AlignHCenter;
        case RtfAlign::Right:
            return Qt::AlignRight;
        case RtfAlign::Justify:
            return Qt::AlignJustify;
        case RtfAlign::Left:
            break;
    }
    return Qt::AlignLeft;
}

QTextCharFormat CharFormatOf(const RtfCharFormat& f, const QFont& base) {
    QTextCharFormat c;
    QFont font = base;
    // The run's font comes first, and the base family is the fallback when it is missing.
    if (!f.font.empty()) font.setFamilies({QString::fromStdString(f.font), base.family()});
    // For example, 19 half-points gives 9.5 points.
    font.setPointSizeF(f.halfPoints / 2.0);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    c.setFont(font);
    if (f.color) c.setForeground(ToQColor(*f.color));
    if (f.background) c.setBackground(ToQColor(*f.background));
    return c;
}

}  // namespace

void FillTextDocument(QTextDocument& target, const RtfDocument& doc, const QFont& base) {
    target.clear();
    target.setDefaultFont(base);
    QTextCursor cursor(&target);
    QTextList* list = nullptr;
    // A cleared document already holds one empty block, so the first paragraph takes that block's
    // format instead of inserting a new one. Otherwise the text would open with a blank line.
    bool first = true;
    for (const RtfParagraph& p : doc.paragraphs) {
        QTextBlockFormat block;
        block.setAlignment(AlignmentOf(p.align));
        block.setLeftMargin(Points(std::max(0, p.leftIndent)));
        block.setRightMargin(Points(std::max(0, p.rightIndent)));
        block.setTopMargin(Points(p.spaceBefore));
        block.setBottomMargin(Points(p.spaceAfter));
        // A bullet stands in the margin that the hanging indent leaves; the list draws it there.
        if (!p.bullet) block.setTextIndent(Points(p.firstIndent));
        // For example, leftIndent 720 and firstIndent -360 give a margin of 360 twips (18 points);
        // a negative sum is clamped to 0.
        if (p.bullet) block.setLeftMargin(Points(std::max(0, p.leftIndent + p.firstIndent)));
        if (first)
            cursor.setBlockFormat(block);
        else
            cursor.insertBlock(block);
        first = false;
        // A bullet joins the open list. Any other paragraph ends it, so the next bullet starts a
        // fresh list.
        if (p.bullet) {
            if (list)
                list->add(cursor.block());
            else
                list = cursor.createList(QTextListFormat::ListDisc);
        } else {
            list = nullptr;
        }
        for (const RtfRun& run : p.runs)
            cursor.insertText(QString::fromStdString(run.text), CharFormatOf(run.format, base));
    }
    cursor.setPosition(0);
}
