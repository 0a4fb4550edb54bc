#pragma once
// Printed pages read back from a PDF file with poppler's tools: the page count and size
// (pdfinfo), the text of each page as laid out (pdftotext -layout) and every word with its box
// in points from the page's top left (pdftotext -bbox).
#include <gtest/gtest.h>

#include <QPageLayout>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <memory>

namespace oravel::test {

struct PdfWord {
    QString text;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;  // points
    double Height() const { return yMax - yMin; }
};

struct PdfPage {
    double width = 0, height = 0;  // points
    QList<PdfWord> words;
    QString text;  // as laid out by pdftotext -layout
    // The words equal to `text`, in reading order.
    QList<PdfWord> Find(const QString& text) const {
        QList<PdfWord> found;
        for (const PdfWord& w : words)
            if (w.text == text) found << w;
        return found;
    }
    bool Has(const QString& word) const { return !Find(word).isEmpty(); }
};

inline QString RunTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString()
                      << " failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Every page of `path`.
inline QList<PdfPage> ReadPdf(const QString& path) {
    QList<PdfPage> pages;
    const QString html = RunTool("pdftotext", {"-bbox", path, "-"});
    static const QRegularExpression pageRe(R"re(<page width="([\d.]+)" height="([\d.]+)">)re");
    static const QRegularExpression wordRe(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    const QStringList chunks = html.split("<page ");
    for (qsizetype i = 1; i < chunks.size(); ++i) {
        const QString chunk = "<page " + chunks[i];
        PdfPage page;
        if (const auto m = pageRe.match(chunk); m.hasMatch()) {
            page.width = m.captured(1).toDouble();
            page.height = m.captured(2).toDouble();
        }
        for (auto it = wordRe.globalMatch(chunk); it.hasNext();) {
            const auto m = it.next();
            QString text = m.captured(5);
            text.replace("&amp;", "&").replace("&lt;", "<").replace("&gt;", ">");
            text.replace("&quot;", "\"").replace("&apos;", "'");
            // The shaper may join letters into ligatures; the tests compare plain letters.
            text.replace(u'\uFB00', "ff").replace(u'\uFB01', "fi").replace(u'\uFB02', "fl");
            text.replace(u'\uFB03', "ffi").replace(u'\uFB04', "ffl");
            page.words << PdfWord{text, m.captured(1).toDouble(), m.captured(2).toDouble(),
                                  m.captured(3).toDouble(), m.captured(4).toDouble()};
        }
        pages << page;
    }
    const QStringList texts = RunTool("pdftotext", {"-layout", path, "-"}).split(u'\f');
    for (qsizetype i = 0; i < pages.size() && i < texts.size(); ++i) pages[i].text = texts[i];
    return pages;
}

// The texts of all words of a page line by line from the top, each line from the left, joined
// by blanks. Words whose tops are within 2 points of a line's first word are on that line.
inline QString Words(const PdfPage& page) {
    QList<PdfWord> words = page.words;
    std::stable_sort(words.begin(), words.end(),
                     [](const PdfWord& a, const PdfWord& b) { return a.yMin < b.yMin; });
    QStringList texts;
    for (qsizetype i = 0; i < words.size();) {
        qsizetype end = i + 1;
        while (end < words.size() && words[end].yMin - words[i].yMin <= 2) ++end;
        std::stable_sort(words.begin() + i, words.begin() + end,
                         [](const PdfWord& a, const PdfWord& b) { return a.xMin < b.xMin; });
        for (qsizetype k = i; k < end; ++k) texts << words[k].text;
        i = end;
    }
    return texts.join(u' ');
}

// A PDF writer on `path` with Letter paper (8.5 x 11 inches) in `orientation`, margins of
// `margin` inches all round (what is left is the printable area), at 1200 dots per inch.
inline std::unique_ptr<QPdfWriter> MakePdfWriter(
    const QString& path, QPageLayout::Orientation orientation = QPageLayout::Portrait,
    double margin = 0.25) {
    auto writer = std::make_unique<QPdfWriter>(path);
    writer->setResolution(1200);
    writer->setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), orientation,
                                      QMarginsF(margin, margin, margin, margin),
                                      QPageLayout::Inch));
    return writer;
}

}  // namespace oravel::test
