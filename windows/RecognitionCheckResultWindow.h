// The recognition check's result: a table per gesture (asked, recognised,
// missed, false decisions, median and worst time from the prompt to the
// decision), a timeline of the prompts and the decisions, and Save (a CSV
// file beside the profile) and Close. Nothing is written to the matrix or
// the profile.
#pragma once

#include "RecognitionCheck.h"

#include <QDialog>
#include <QWidget>

class QLabel;
class QTableWidget;
class QPushButton;

namespace okulon {

class ApplicationCore;
class IDialogs;

// The prompts as bands, one lane per gesture, and the decisions as marks:
// green a gesture recognised when asked, red one recognised when not, grey
// the open eyes or no sample.
class CheckTimeline : public QWidget {
public:
    explicit CheckTimeline(QWidget* parent = nullptr);
    void setResult(const CheckResult& result);
    QSize sizeHint() const override;

    static QColor MarkColour(CheckMark::Kind kind);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CheckResult m_result;
};

class RecognitionCheckResultWindow : public QDialog {
public:
    RecognitionCheckResultWindow(ApplicationCore& core, IDialogs& dialogs, QWidget* parent = nullptr);

    void showResult(const CheckResult& result);

    QLabel* heading = nullptr;
    QTableWidget* table = nullptr;
    CheckTimeline* timeline = nullptr;
    QLabel* savedTo = nullptr;
    QPushButton* saveButton = nullptr;
    QPushButton* closeButton = nullptr;

private:
    void save();

    ApplicationCore& m_core;
    IDialogs& m_dialogs;
    CheckResult m_result;
};

} // namespace okulon
