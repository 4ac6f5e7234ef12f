// Dialogs answered by the test: each kind returns what the test put in its
// queue (nothing = cancelled) and records what it was asked.
#pragma once

#include "Dialogs.h"

#include <QStringList>

#include <deque>

namespace okulon::test {

// A test fills the queues, drives the window and then reads the records. Each request is recorded
// before an answer is taken, so cancelled dialogs are recorded too. Answers are used once, in
// order: with files holding nullopt and then a name, the first dialog is cancelled and the second
// returns the name. Parent widgets are ignored.
class FakeDialogs : public IDialogs {
public:
    std::deque<std::optional<QString>> files;   // open and save, in order
    std::deque<std::optional<QString>> folders;
    std::deque<std::optional<QColor>> colours;
    std::deque<std::optional<FontChoice>> fonts;
    std::deque<std::optional<double>> numbers;
    std::deque<int> keyCodes; // empty: the chooser is cancelled
    std::deque<bool> answers; // empty: "no"

    // Open and save requests share this record and the files queue, so an entry does not tell
    // which of the two was asked.
    std::vector<FileDialogRequest> fileRequests;
    QStringList folderTitles;
    QStringList errors;
    QStringList questions;
    std::vector<QColor> colourRequests;
    std::vector<FontChoice> fontRequests;
    std::vector<double> numberRequests;
    std::vector<int> keyCodeRequests;

    std::optional<QString> openFile(QWidget*, const FileDialogRequest& r) override { return nextFile(r); }
    std::optional<QString> saveFile(QWidget*, const FileDialogRequest& r) override { return nextFile(r); }
    // Only the title is recorded; the folder passed in is dropped.
    std::optional<QString> selectFolder(QWidget*, const QString& title, const QString&) override
    {
        folderTitles << title;
        return take(folders);
    }
    std::optional<QColor> chooseColour(QWidget*, const QColor& initial) override
    {
        colourRequests.push_back(initial);
        return take(colours);
    }
    std::optional<FontChoice> chooseFont(QWidget*, const FontChoice& initial) override
    {
        fontRequests.push_back(initial);
        return take(fonts);
    }
    std::optional<double> enterNumber(QWidget*, double initial) override
    {
        numberRequests.push_back(initial);
        return take(numbers);
    }
    // Cancelling returns the code passed in, so a caller cannot tell it from choosing the same
    // code again.
    int chooseKeyCode(QWidget*, int code) override
    {
        keyCodeRequests.push_back(code);
        if (keyCodes.empty())
            return code;
        const int c = keyCodes.front();
        keyCodes.pop_front();
        return c;
    }
    void showError(QWidget*, const QString& text) override { errors << text; }
    bool askYesNo(QWidget*, const QString&, const QString& text) override
    {
        questions << text;
        if (answers.empty())
            return false;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }

private:
    template <typename T>
    static std::optional<T> take(std::deque<std::optional<T>>& q)
    {
        if (q.empty())
            return std::nullopt;
        // Must be a copy: pop_front destroys the element that front refers to.
        auto v = q.front();
        q.pop_front();
        return v;
    }
    std::optional<QString> nextFile(const FileDialogRequest& r)
    {
        fileRequests.push_back(r);
        return take(files);
    }
};

} // namespace okulon::test
