// Every dialog a window opens goes through IDialogs, so that tests can answer
// them: a native dialog under the offscreen platform would wait forever.
#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace okulon {

// A file dialog as the windows describe it. filter is written as pairs of
// description and pattern joined by '|' ("bmp|*.bmp|All|*"); empty = no filter.
struct FileDialogRequest {
    QString title;
    QString filter;
    QString defaultSuffix;  // without the dot; appended when the name has none
    QString initialPath;
    bool confirmOverwrite = false;
};

struct FontChoice {
    QString family;
    int pointSize = 8;
    QColor colour = Qt::black;
};

class IDialogs {
public:
    virtual ~IDialogs() = default;
    virtual std::optional<QString> openFile(QWidget* parent, const FileDialogRequest& request) = 0;
    virtual std::optional<QString> saveFile(QWidget* parent, const FileDialogRequest& request) = 0;
    virtual std::optional<QString> selectFolder(QWidget* parent, const QString& title, const QString& start) = 0;
    virtual std::optional<QColor> chooseColour(QWidget* parent, const QColor& initial) = 0;
    virtual std::optional<FontChoice> chooseFont(QWidget* parent, const FontChoice& initial) = 0;
    // The calculator of numeric cells.
    virtual std::optional<double> enterNumber(QWidget* parent, double initial) = 0;
    // The key-code chooser: the chosen code, or code itself when cancelled.
    virtual int chooseKeyCode(QWidget* parent, int code) = 0;
    virtual void showError(QWidget* parent, const QString& text) = 0;
    // A yes/no question; true = yes.
    virtual bool askYesNo(QWidget* parent, const QString& title, const QString& text) = 0;
};

// The toolkit's dialogs.
class QtDialogs : public IDialogs {
public:
    std::optional<QString> openFile(QWidget* parent, const FileDialogRequest& request) override;
    std::optional<QString> saveFile(QWidget* parent, const FileDialogRequest& request) override;
    std::optional<QString> selectFolder(QWidget* parent, const QString& title, const QString& start) override;
    std::optional<QColor> chooseColour(QWidget* parent, const QColor& initial) override;
    std::optional<FontChoice> chooseFont(QWidget* parent, const FontChoice& initial) override;
    std::optional<double> enterNumber(QWidget* parent, double initial) override;
    int chooseKeyCode(QWidget* parent, int code) override;
    void showError(QWidget* parent, const QString& text) override;
    bool askYesNo(QWidget* parent, const QString& title, const QString& text) override;
};

// "desc|pattern|desc|pattern" as the toolkit's name filters ("desc (pattern)"),
// one per line pair; a trailing description without a pattern is dropped.
QString NameFiltersFromPairs(const QString& pairs);

// Where a dialog of frame size `dialog` opens: centred over its owner's frame
// (or over the screen when it has no visible owner), then moved so that it
// lies whole inside the screen's available area; a dialog larger than the
// area keeps its top-left corner (and so its title bar) on it.
QPoint DialogPlacement(QSize dialog, const QRect& owner, const QRect& screen);

// Makes dialog a window of owner that opens above every window of ours, the
// ones that stay on top included, and whole on owner's screen.
void PrepareOwnedDialog(QWidget* dialog, QWidget* owner);

// A command's errors as one text for an error box: "first; second".
QString JoinErrors(const std::vector<std::string>& errors);

// The message box title every error box of the program carries.
inline constexpr const char* ErrorBoxTitle = "Okulon";

} // namespace okulon
