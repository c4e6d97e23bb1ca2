#include "dialogframework/QMV_NegativeEdit.h"

#include "platform/ui/QMV_Base_Paint.h"

#include <QtTest>

namespace {

// How many pixels of the label's picture have the colour.
int pixelsOf(const QImage& img, const QColor& colour)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y).rgb() == colour.rgb())
                ++n;
    return n;
}

// Plain pixels, so that the text's colour can be counted.
void sharpFont(QWidget& w)
{
    QFont f = w.font();
    f.setStyleStrategy(QFont::NoAntialias);
    w.setFont(f);
}

QImage picture(QWidget& w)
{
    return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TestCaptionLabel : public QObject {
    Q_OBJECT

private slots:
    void fontColourWhateverThePalette()
    {
        TQMVRGLabel l("Not Aligned");
        sharpFont(l);
        l.SetFontColor(0x0000FF); // red
        QPalette p = l.palette();
        p.setColor(QPalette::WindowText, Qt::blue);
        l.setPalette(p);
        const QImage img = picture(l);
        QVERIFY(pixelsOf(img, Qt::red) > 10);
        QCOMPARE(pixelsOf(img, Qt::blue), 0);
    }

    void disabledIsEmbossed()
    {
        TQMVRGLabel l("Scale:");
        sharpFont(l);
        l.SetFontColor(0x0000FF);
        l.setEnabled(false);
        const QColor highlight = gv::systemColor(20);
        const QColor shadow = gv::systemColor(16);
        QVERIFY(highlight != shadow);
        QPalette p = l.palette();
        p.setColor(QPalette::Window, QColor(200, 100, 50)); // a background neither colour has
        l.setPalette(p);
        l.setAutoFillBackground(true);
        const QImage img = picture(l);
        QCOMPARE(pixelsOf(img, Qt::red), 0);
        QVERIFY(pixelsOf(img, shadow) > 10);
        QVERIFY(pixelsOf(img, highlight) > 0);
        // The highlight lies one pixel right and down of the shadow text:
        // some shadow pixel has highlight at its lower right.
        bool offset = false;
        for (int y = 0; y + 1 < img.height() && !offset; ++y)
            for (int x = 0; x + 1 < img.width() && !offset; ++x)
                offset = img.pixelColor(x, y).rgb() == shadow.rgb() &&
                         img.pixelColor(x + 1, y + 1).rgb() == highlight.rgb();
        QVERIFY(offset);
    }

    void emptyCaptionDrawsNothingButKeepsALine()
    {
        TQMVRGLabel l;
        l.SetFontColor(0x0000FF);
        QVERIFY(l.DisplayText().isEmpty());
        QVERIFY(l.sizeHint().height() >= QFontMetrics(l.font()).height());
        QCOMPARE(pixelsOf(picture(l), Qt::red), 0);
        TQMVRGLabel amp("&");
        QCOMPARE(amp.sizeHint().height(), l.sizeHint().height());
    }

    void accelChar()
    {
        TQMVRGLabel on("A&&B&C");
        TQMVRGLabel off("A&&B&C");
        off.SetShowAccelChar(false);
        // Shown as typed, the marks take room of their own.
        QVERIFY(off.sizeHint().width() > on.sizeHint().width());
        QCOMPARE(off.width(), off.sizeHint().width());
    }

    void ellipses()
    {
        const QString words = "alpha beta gamma delta epsilon zeta eta theta iota kappa";
        TQMVRGLabel l(words);
        l.SetAutoSize(false);
        l.SetWordWrap(true);
        const QFontMetrics fm(l.font());
        l.resize(fm.horizontalAdvance("alpha beta gamma"), fm.height() * 2);
        // Without an ellipsis the caption is drawn whole (and clipped).
        QCOMPARE(l.DisplayText(), words);
        l.SetEllipsisPosition(epEndEllipsis);
        const QString shown = l.DisplayText();
        QVERIFY(shown.endsWith("..."));
        const QString kept = shown.chopped(3);
        QVERIFY(!kept.isEmpty());
        QVERIFY(words.startsWith(kept));
        QCOMPARE(words.at(kept.size()), QChar(u' ')); // whole words only
        const QRect narrowed = l.contentsRect().adjusted(0, 0, -fm.horizontalAdvance("..."), 0);
        QVERIFY(fm.boundingRect(narrowed, Qt::TextWordWrap, shown).height() <= l.height());
        // One more word would not have fitted.
        const QString more = words.left(words.indexOf(u' ', kept.size() + 1)) + "...";
        QVERIFY(fm.boundingRect(narrowed, Qt::TextWordWrap, more).height() > l.height());

        // One line, cut at a word.
        TQMVRGLabel w(words);
        w.SetAutoSize(false);
        w.resize(fm.horizontalAdvance("alpha beta gamma"), fm.height());
        w.SetEllipsisPosition(epWordEllipsis);
        QCOMPARE(w.DisplayText(), QString("alpha beta..."));

        // A path keeps its file name.
        TQMVRGLabel p("/home/surveyor/projects/north-site/earthworks/plan.ewd");
        p.SetAutoSize(false);
        p.resize(fm.horizontalAdvance("/home/surv.../plan.ewd") + 4, fm.height());
        p.SetEllipsisPosition(epPathEllipsis);
        QVERIFY(p.DisplayText().contains(QChar(0x2026)) || p.DisplayText().contains("..."));
        QVERIFY(p.DisplayText().endsWith("plan.ewd"));

        // An auto-sized label is never shortened.
        TQMVRGLabel a(words);
        a.SetEllipsisPosition(epEndEllipsis);
        QCOMPARE(a.DisplayText(), words);
    }
};

QTEST_MAIN(TestCaptionLabel)
#include "tst_QMV_NegativeEdit.moc"
