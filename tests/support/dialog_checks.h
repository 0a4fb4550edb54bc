#pragma once
// The check that no control of a tabbed dialog is drawn smaller than it needs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTabWidget>
#include <functional>

namespace oravel::test {

// Shows `dialog`, turns to each page of its tab strip "tabs" and hands every visible widget to
// `visit` with the page number; hides the dialog again.
inline void ForEachShownWidget(QDialog& dialog, const std::function<void(int, QWidget*)>& visit) {
    dialog.show();
    QTabWidget* tabs = dialog.findChild<QTabWidget*>("tabs");
    ASSERT_NE(tabs, nullptr);
    for (int tab = 0; tab < tabs->count(); ++tab) {
        tabs->setCurrentIndex(tab);
        QApplication::processEvents();
        for (QWidget* w : dialog.findChildren<QWidget*>())
            if (w->isVisible()) visit(tab, w);
    }
    dialog.hide();
}

// `w` is not smaller than its minimum size hint, and a label that does not wrap shows all of
// its text.
inline void ExpectNotClipped(int tab, QWidget* w) {
    const QSize need = w->minimumSizeHint();
    EXPECT_GE(w->width(), need.width()) << "tab " << tab << " " << w->metaObject()->className()
                                        << " " << w->objectName().toStdString();
    EXPECT_GE(w->height(), need.height()) << "tab " << tab << " " << w->objectName().toStdString();
    if (auto* label = qobject_cast<QLabel*>(w); label && !label->wordWrap()) {
        EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
    }
}

}  // namespace oravel::test
