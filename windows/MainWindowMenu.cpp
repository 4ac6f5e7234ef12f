// The main window's menu, built from one table: a row per entry, in the order
// the menu shows them and the language files caption them.
#include "MainWindow.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace okulon {

namespace {

using W = MainWindow;

// An own toggle is one the language texts know nothing of: it keeps its
// built-in caption and takes no line of theirs.
// Own: an entry of ours that no language text captions.
enum class Kind { Item, OwnItem, Toggle, OwnToggle, Submenu, Separator };

// What an entry is disabled for. A submenu that waits while recognition runs
// needs each of its items to wait too: a disabled submenu does not stop its
// items' shortcuts (F3, F11).
enum Lock : unsigned {
    // Each lock is a bit of its own, so one row can carry both: R | C in the table is 1 | 2 = 3.
    // The enum is unscoped so that its values convert to the unsigned field without a cast.
    NoWait = 0,
    WhileRecognising = 1u << 0,
    WhileCalibrating = 1u << 1,
};

// A hidden entry is still created, named, connected and put in its lock lists; it just does not
// appear in the menu.
enum class Shown { Yes, Hidden };

// One line of the table in createMenu. The fields point to members of the window, not to objects,
// because the menus and actions do not exist yet when the table is written down.
struct MenuRow {
    Kind kind;
    // The menu that receives the entry. It is read when the row's turn comes, so it must have been
    // created by then.
    QMenu* W::*parent;
    // The member that keeps the entry: an action for items, toggles and
    // separators, a menu for submenus.
    QAction* W::*action;
    // Exactly one of action and submenu is set, and the kind decides which: submenu for
    // Kind::Submenu, action for the rest. The loop writes through that one without a null test, so
    // a row with the wrong one filled in would write through a null member pointer.
    QMenu* W::*submenu;
    // The object name the language files and the stored profiles know.
    const char* name;
    // The built-in caption, until a language replaces it.
    const char* caption;
    // A Qt::Key value, or 0 for an entry without a shortcut.
    int key;
    // Null for separators and submenus, which run no command.
    void (W::*handler)();
    // Any combination of Lock bits; NoWait leaves the entry enabled during both kinds of run.
    unsigned locks;
    Shown shown;
};

// Design captions of the video picture's popup menu (the language texts
// replace them at run time).
const char* const SamplePrefixes[] = {"Образец А", "Образец В", "Образец С", "Образец D", "Образец E"};
// Kept in the same order as SamplePrefixes, so that the n-th adding entry belongs to the n-th
// sample's submenu.
const char* const AddSampleCaptions[] = {"+ Образец А", "+ Образец В", "+ Образец C", "+ Образец D",
                                         "+ Образец E"};
// The cells are numbered from 0, so each sample's submenu offers 0 to 3.
constexpr int CellsPerPopupSample = 4;

// Makes the action for a row of any kind but Submenu. The menu owns the action; createMenu stores
// the pointer in the window's member and does the hiding, connecting and locking.
QAction* AddEntry(QMenu* menu, const MenuRow& row)
{
    // A separator is named and captioned like the other entries but returns early, as it has no
    // key and no check mark. It is not put among the uncaptioned entries either, so it keeps its
    // place in the order of the language texts.
    if (row.kind == Kind::Separator) {
        QAction* a = menu->addSeparator();
        a->setObjectName(QString::fromLatin1(row.name));
        a->setText(QString::fromUtf8(row.caption));
        return a;
    }
    QAction* a = menu->addAction(QString::fromUtf8(row.caption));
    a->setObjectName(QString::fromLatin1(row.name));
    // Key 0 sets no shortcut at all, rather than an empty key sequence.
    if (row.key != 0) {
        a->setShortcut(QKeySequence(row.key));
        // The menu's keys work from every window of ours, not only from this one.
        a->setShortcutContext(Qt::ApplicationShortcut);
    }
    // Only the two toggle kinds carry a check mark. Its state is not set here, so a toggle starts
    // unchecked.
    a->setCheckable(row.kind == Kind::Toggle || row.kind == Kind::OwnToggle);
    return a;
}

// Makes a submenu and returns the menu, which later rows need as their parent. The entry seen in
// the parent menu is a different object, the submenu's menuAction().
QMenu* AddSubmenu(QMenu* menu, const MenuRow& row)
{
    QMenu* m = menu->addMenu(QString::fromUtf8(row.caption));
    m->setObjectName(QString::fromLatin1(row.name));
    // Both objects carry the name, so a search by name finds the submenu whether it looks for a
    // menu or for an action.
    m->menuAction()->setObjectName(QString::fromLatin1(row.name));
    return m;
}

} // namespace

// Creates the menu bar's single menu and fills it from the table, top to bottom. Besides the
// entries themselves it fills three lists used later: the entries the language texts skip, and
// those to disable during recognition and during calibration. It appends to these lists without
// clearing them, so it is meant to run once per window.
void MainWindow::createMenu()
{
    using enum Kind;
    // Short names that keep the table's columns narrow. R alone still allows an entry during
    // calibration, C alone during recognition, and R | C in neither.
    constexpr unsigned R = WhileRecognising;
    constexpr unsigned C = WhileCalibrating;
    constexpr Shown Hidden = Shown::Hidden;
    constexpr Shown Yes = Shown::Yes;
    // clang-format off
    static const MenuRow rows[] = {
        // kind     parent               entry                                         object name              built-in caption                      key         handler                      waits  shown
        {Item,      &W::mainMenu,        &W::aboutItem, nullptr,                       "m_about",               "О программе",                        Qt::Key_F1, &W::toggleAbout,             R,     Yes},
        {Separator, &W::mainMenu,        &W::separatorAfterAbout, nullptr,             "MenuItem2",             "-",                                  0,          nullptr,                     R,     Yes},
        {Item,      &W::mainMenu,        &W::startStopItem, nullptr,                   "m_play0",               "Start",                              Qt::Key_F2, &W::startStop,               C,     Yes},
        {OwnToggle, &W::mainMenu,        &W::pauseOutputItem, nullptr,                 "miPauseOutput",         "&Pause Output",                      0,          &W::toggleOutputPause,       NoWait, Yes},

        {Submenu,   &W::mainMenu,        nullptr, &W::settingsMenu,                    "MenuItem18",            "Настройки",                          0,          nullptr,                     R,     Yes},
        {Toggle,    &W::settingsMenu,    &W::settingsWindowItem, nullptr,              "miShowSettingsForm",    "Отобразить форму настроек",          Qt::Key_F3, &W::toggleSettingsWindow,    R,     Yes},
        {Item,      &W::settingsMenu,    &W::setCurrentSettingsItem, nullptr,          "MenuItem25",            "установить текущее",                 0,          &W::setCurrentSettings,      R | C, Yes},
        {Item,      &W::settingsMenu,    &W::loadProfileItem, nullptr,                 "Menu_LoadKonfig",       "Загрузить профиль",                  0,          &W::loadProfile,             R | C, Yes},
        {Item,      &W::settingsMenu,    &W::saveProfileItem, nullptr,                 "MenuItem16",            "Сохранить профиль",                  0,          &W::saveProfile,             R,     Yes},
        {Item,      &W::settingsMenu,    &W::resetSettingsItem, nullptr,               "Menu_defcfg",           "Сбросить настройки",                 0,          &W::resetSettings,           R | C, Yes},

        {Submenu,   &W::mainMenu,        nullptr, &W::samplesMenu,                     "MenuItem17",            "Образцы",                            0,          nullptr,                     R,     Yes},
        {Item,      &W::samplesMenu,     &W::calibrationItem, nullptr,                 "Menu_ak",               "Автокалибровка",                     Qt::Key_F11, &W::startCalibration,       R | C, Yes},
        {Item,      &W::samplesMenu,     &W::channelWeightsItem, nullptr,              "Menu_ustv",             "Установка весов",                    0,          &W::setChannelWeights,       R | C, Yes},
        {Item,      &W::samplesMenu,     &W::loadStructureItem, nullptr,               "MenuItem9",             "load structure",                     0,          &W::loadStructure,           R | C, Yes},
        {Item,      &W::samplesMenu,     &W::loadMatrixItem, nullptr,                  "MenuItem7",             "load Matrix of Samples",             0,          &W::loadMatrix,              R | C, Yes},
        {Item,      &W::samplesMenu,     &W::saveMatrixItem, nullptr,                  "MenuItem8",             "save Matrix of Samples",             0,          &W::saveMatrix,              R | C, Yes},
        {Item,      &W::samplesMenu,     &W::clearMatrixItem, nullptr,                 "MenuItem6",             "clear Matrix of Samples",            0,          &W::clearMatrix,             R | C, Yes},
        {Item,      &W::samplesMenu,     &W::exportSamplesItem, nullptr,               "m_ExportMatrix",        "Экспорт образцов",                   0,          &W::exportSamples,           R | C, Hidden},
        {Item,      &W::samplesMenu,     &W::importSamplesItem, nullptr,               "m_ImportMatrix",        "Импорт таблицы образцов",            0,          &W::importSamples,           R | C, Hidden},
        {OwnItem,   &W::samplesMenu,     &W::checkRecognitionItem, nullptr,            "miCheckRecognition",    "Check &Recognition...",              Qt::Key_F4, &W::checkRecognition,        R | C, Yes},

        {Submenu,   &W::mainMenu,        nullptr, &W::mainWindowMenu,                  "MenuItem33",            "главное окно",                       0,          nullptr,                     R,     Yes},
        {Toggle,    &W::mainWindowMenu,  &W::videoItem, nullptr,                       "MenuItem5",             "Видеоокно",                          0,          &W::toggleVideo,             R,     Yes},
        {Toggle,    &W::mainWindowMenu,  &W::statisticsItem, nullptr,                  "MenuItem14",            "Статистика",                         0,          &W::toggleStatistics,        R,     Yes},
        {Toggle,    &W::mainWindowMenu,  &W::structureOnVideoItem, nullptr,            "MenuItem19",            "Структура на видео",                 0,          &W::toggleStructureOnVideo,  R,     Yes},
        {Toggle,    &W::mainWindowMenu,  &W::listsItem, nullptr,                       "MenuItem3",             "Список распознаных",                 0,          &W::toggleLists,             R,     Hidden},

        {Submenu,   &W::mainMenu,        nullptr, &W::languageMenu,                    "MenuItem11",            "Язык программы",                     0,          nullptr,                     R,     Yes},
        {Item,      &W::languageMenu,    &W::languageFileItem, nullptr,                "miSetLanguageFile",     "Загрузить языковой файл...",         0,          &W::loadLanguageFile,        R,     Yes},
        {Item,      &W::languageMenu,    &W::englishItem, nullptr,                     "miSetEnglish",          "Установить Английский",              0,          &W::setEnglish,              R,     Yes},
        {Item,      &W::languageMenu,    &W::russianItem, nullptr,                     "miSetRussian",          "Установить Русский",                 0,          &W::setRussian,              R,     Yes},
        {Item,      &W::languageMenu,    &W::dumpLanguageItem, nullptr,                "miDumpCurrentLanguage", "Перезаписать текущий языковой файл", 0,          &W::dumpLanguage,            R,     Hidden},

        {Toggle,    &W::mainMenu,        &W::matrixWindowItem, nullptr,                "m_MatrixObr",           "Таблица образцов",                   Qt::Key_F5, &W::toggleMatrixWindow,      NoWait, Yes},
        {Toggle,    &W::mainMenu,        &W::eventLogItem, nullptr,                    "m_log",                 "Журнал событий",                     Qt::Key_F6, &W::toggleEventLog,          NoWait, Yes},
        {Toggle,    &W::mainMenu,        &W::stripesItem, nullptr,                     "m_poloski",             "Полоски",                            Qt::Key_F7, &W::toggleStripes,           NoWait, Yes},
        {Toggle,    &W::mainMenu,        &W::channelsItem, nullptr,                    "m_debugcolor",          "Диаграмма каналов",                  Qt::Key_F8, &W::toggleChannels,          NoWait, Yes},
        {Toggle,    &W::mainMenu,        &W::structuresItem, nullptr,                  "m_sco9",                "Окно sco_9",                         Qt::Key_F9, &W::toggleStructures,        NoWait, Yes},
        {Separator, &W::mainMenu,        &W::separatorBeforeExit, nullptr,             "MenuItem10",            "-",                                  0,          nullptr,                     R,     Yes},
        {Item,      &W::mainMenu,        &W::exitItem, nullptr,                        "m_halt",                "Exit (Halt)",                        Qt::Key_F10, &W::halt,                   NoWait, Yes},
    };
    // clang-format on

    mainMenu = menuBar()->addMenu(QStringLiteral("Menu"));
    mainMenu->setObjectName(QStringLiteral("MainMenu1"));

    // The order of the rows matters twice: it is the order on the screen, and a submenu's row must
    // come before the rows that go into it. The settings row, for example, stores settingsMenu,
    // and the next row already reads it as its parent.
    for (const MenuRow& row : rows) {
        QMenu* parent = this->*row.parent;
        QAction* entry = nullptr;
        // Both branches leave in entry the action that stands in the parent menu, so the steps
        // after them treat a submenu like any other entry.
        if (row.kind == Submenu) {
            QMenu* submenu = AddSubmenu(parent, row);
            this->*row.submenu = submenu;
            // Hiding and disabling act on this action, since it is what the user sees in the
            // parent menu.
            entry = submenu->menuAction();
        } else {
            entry = AddEntry(parent, row);
            this->*row.action = entry;
        }
        if (row.shown == Hidden)
            entry->setVisible(false);
        // Whoever hands out the language texts by position has to pass over these entries; without
        // this list, the captions after the first of them would shift by one.
        if (row.kind == OwnToggle || row.kind == OwnItem)
            m_uncaptioned.append(entry);
        // triggered reports only the user's choice, by click or shortcut. setChecked() does not
        // raise it, so a toggle's mark can be brought in line with its window without running the
        // handler again. The signal's checked argument is dropped, as the handlers take none.
        if (row.handler)
            connect(entry, &QAction::triggered, this, row.handler);
        // The two tests are independent, so a row with R | C lands in both lists;
        // Autocalibration's 3 passes 3 & 1 and 3 & 2. Start has only C and so lands in the second
        // list alone.
        if (row.locks & WhileRecognising)
            m_lockedWhileRecognising.append(entry);
        if (row.locks & WhileCalibrating)
            m_lockedWhileCalibrating.append(entry);
    }
}

// Builds the popup menu with eleven entries at its top level: five sample submenus of four cells
// each, five adding entries and one for no sample. Its entries get no object names and no handlers
// here.
void MainWindow::createSamplePopupMenu()
{
    // Owned by the window, which deletes it along with its other children.
    samplePopupMenu = new QMenu(this);
    samplePopupMenu->setObjectName(QStringLiteral("PopupPicMenu"));
    for (const char* sample : SamplePrefixes) {
        QMenu* sub = samplePopupMenu->addMenu(QString::fromUtf8(sample));
        for (int c = 0; c < CellsPerPopupSample; ++c)
            sub->addAction(QStringLiteral("ячейка %1").arg(c));
    }
    for (const char* add : AddSampleCaptions)
        samplePopupMenu->addAction(QString::fromUtf8(add));
    samplePopupMenu->addAction(QStringLiteral("Нет образца"));
}

// Called with true when recognition starts and with false when it ends. The start and stop entry
// has no recognition lock, as it is also what ends the run; the pause, the view windows on F5 to
// F9 and the exit stay usable too.
void MainWindow::lockMenuForRecognition(bool running)
{
    for (QAction* a : m_lockedWhileRecognising)
        a->setEnabled(!running);
}

// The submenus themselves carry no calibration lock, so they still open during a run; inside them,
// entries such as saving the profile or choosing a language remain enabled.
void MainWindow::lockMenuForCalibration(bool running)
{
    // The commands that would disturb the run wait for its end (the core
    // refuses them too).
    for (QAction* a : m_lockedWhileCalibrating)
        a->setEnabled(!running);
}

} // namespace okulon
