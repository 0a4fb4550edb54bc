#pragma once
// Small pieces the main window's panes share: the caption over a pane, a button of a pane, and
// the answer to a drag over a list or the month grid.

#include <QLabel>
#include <QString>

class QDragMoveEvent;
class QPushButton;
class QWidget;

namespace oravel {

// The caption line over a pane: bold text, centred in a raised panel.
QLabel* MakePaneCaption(const QString& objectName, QWidget* parent, const QString& text = {});

// Holds a caption that shows a date at the width of the widest text `prefix` and `dateFormat`
// give over a year, so that neither the day shown nor a longer text moves the window's size.
void HoldCaptionWidth(QLabel* caption, const QString& prefix, const QString& dateFormat);

// A pane's button; it never becomes the default button, so Enter stays with the lists.
QPushButton* MakePaneButton(const QString& text, const QString& objectName, QWidget* parent);

// A label of plain lines that never asks for more width than it is given: each line is cut
// with "…" to fit, and the whole text shows as the tooltip. A long listing name or address
// must not widen the window.
class ElidedLines : public QLabel {
  public:
    explicit ElidedLines(QWidget* parent = nullptr);
    void SetFullText(const QString& text);
    QString FullText() const { return full_; }
    QSize minimumSizeHint() const override;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void Elide();
    QString full_;
};

// Accepts the proposed action of a drag entering or moving over a target, or ignores it.
void AnswerDrag(QDragMoveEvent* event, bool accepted);

}  // namespace oravel
