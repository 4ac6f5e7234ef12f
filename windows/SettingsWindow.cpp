/*
 * Builds a top-level window around one table of parameters and turns user actions into calls on
 * the core. The window reads values straight from the parameter store through a const reference,
 * while every change goes through m_core; the store's signals then bring widths and row visibility
 * up to date. A double click in the value column picks a dialog by the row's editor kind and
 * writes the chosen text back. The menu handlers run profile commands and pass any errors to
 * reportFailure. Construction order matters: the captions refer to boxes and actions that the grid
 * and menu steps create.
 */
#include "SettingsWindow.h"

#include "KeyCodeDialog.h"
#include "ParameterTable.h"
#include "CaptionTree.h"
#include "ColourText.h"
#include "Dialogs.h"
#include "MessageIds.h"
#include "OutputGuardsDialog.h"
#include "ParameterTableModel.h"
#include "ValueText.h"
#include "WaitCursor.h"

#include <QAction>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QRegularExpression>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace okulon {

namespace {

constexpr const char* FontFamily = "Tahoma";

// Red sits in the lowest byte, then green, then blue: 0xFF8000 gives red 0, green 128, blue 255,
// the reverse of the usual RRGGBB reading.
QColor ToQColor(Color c)
{
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

Color FromQColor(const QColor& colour)
{
    // A picked colour may be held in another model such as HSV; converting first makes the three
    // components plain RGB. Alpha is dropped.
    const QColor rgb = colour.toRgb();
    return static_cast<Color>(rgb.red()) | (static_cast<Color>(rgb.green()) << 8)
        | (static_cast<Color>(rgb.blue()) << 16);
}

// The title row (row 0: "VALUES", "COMMENT") stays in view above the
// scrolling rows, as the header whose borders the user drags to size the
// columns.
class TitleRowHeader : public QHeaderView {
public:
    explicit TitleRowHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) { }

protected:
    // The text is read from row 0 of the model at each paint, so a changed title needs only a
    // repaint. A missing or empty model leaves the style's own section text.
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        if (!rect.isValid())
            return;
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.rect = rect;
        opt.section = logicalIndex;
        opt.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        if (model() && model()->rowCount() > 0)
            opt.text = model()->index(0, logicalIndex).data().toString();
        style()->drawControl(QStyle::CE_Header, &opt, painter, this);
    }
};

class GridDelegate : public QStyledItemDelegate {
public:
    GridDelegate(const SettingsWindow& form, QObject* parent) : QStyledItemDelegate(parent), m_form(form) { }

    // The index column skips the standard painting, so selection and focus marks do not appear
    // there; sgDrawCell paints that cell whole. In the other columns sgDrawCell runs second, so
    // that the swatch lies on top of the text and background.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (index.column() != ParameterTableModel::IndexColumn)
            QStyledItemDelegate::paint(painter, option, index);
        m_form.sgDrawCell(*painter, option.rect, index);
    }

private:
    const SettingsWindow& m_form;
};

} // namespace

SettingsWindow::SettingsWindow(ApplicationCore& core, IDialogs& dialogs, QWidget* parent)
    : QMainWindow(parent)
    , m_core(core)
    , m_dialogs(dialogs)
    , m_store(core.Parameters())
    , m_geometry(this)
{
    setObjectName(QStringLiteral("FormSettings"));
    setWindowTitle(QStringLiteral("Settings"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setFont(QFont(QString::fromLatin1(FontFamily), FontPointSize));
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::Base, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    move(DefaultLeftPx, DefaultTopPx);
    // No grid or model exists yet, but the window is still hidden, so Qt holds back the resize
    // event. Showing the window before createGrid() would let resizeEvent reach a null model.
    resize(DefaultWidthPx, DefaultHeightPx);

    // Parameter N lives in row N - 1.
    for (const ParameterRow& row : ParameterTable)
        m_editorKinds << EditorKind(row.number);

    // createCaptions() must come last of the three: it takes GroupBox2, GroupBox4 and the menu
    // actions as they are.
    createGrid();
    createMenu();
    createCaptions();

    m_core.WindowPlaces().attachWindow(Profiles::FormSettings, &m_geometry);
    m_core.SetLocalisedWindow(Localisation::FormSettings, m_captions.get());
    // Done by hand because no resize event arrives while the window is hidden. It follows
    // attachWindow so that the widths are worked out from the window's width at that point.
    fitColumns();
    applyRowHeights();
}

SettingsWindow::~SettingsWindow()
{
    // The core holds plain pointers to the captions and the geometry, both members of this window.
    // They are withdrawn here, in the destructor body, because the members are destroyed right
    // after it.
    m_core.SetLocalisedWindow(Localisation::FormSettings, nullptr);
    m_core.WindowPlaces().detachWindow(Profiles::FormSettings, &m_geometry, false);
}

void SettingsWindow::createGrid()
{
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(0, 0, 0, 0);
    setCentralWidget(Panel1);

    sg = new QTableView(Panel1);
    sg->setObjectName(QStringLiteral("sg"));
    sg->setHorizontalHeader(new TitleRowHeader(sg));
    // In-place edits leave the model through these two callbacks and reach the core, the same way
    // the dialog editors write. The model itself gets the store for its data.
    m_model = new ParameterTableModel(m_store,
        {[this](int row, const QString& text) { m_core.EditParameterValue(row, text); },
         [this](int row, const QString& text) { m_core.EditParameterComment(row, text); }},
        this);
    sg->setModel(m_model);
    sg->setItemDelegate(new GridDelegate(*this, sg));
    sg->verticalHeader()->hide(); // the index column shows the row numbers
    // A style may impose a larger minimum that would stretch low rows; 1 lets the default height
    // below take effect.
    sg->verticalHeader()->setMinimumSectionSize(1);
    sg->verticalHeader()->setDefaultSectionSize(ParameterTableModel::DefaultRowHeightPx);
    sg->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Lets a column shrink to nothing, which applyColumnWidths() relies on when the model gives a
    // width of 0 or less.
    sg->horizontalHeader()->setMinimumSectionSize(0);
    sg->horizontalHeader()->setDefaultSectionSize(ParameterTableModel::IndexColumnWidthPx);
    sg->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    sg->horizontalHeader()->setHighlightSections(false);
    sg->setSelectionBehavior(QAbstractItemView::SelectItems);
    sg->setSelectionMode(QAbstractItemView::ContiguousSelection);
    sg->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                        | QAbstractItemView::AnyKeyPressed);
    sg->setWordWrap(false);
    layout->addWidget(sg);
    // The index column gets its width only here; applyColumnWidths() covers just the value and
    // comment columns.
    sg->setColumnWidth(ParameterTableModel::IndexColumn, m_model->columnWidth(ParameterTableModel::IndexColumn));

    // Built-in lists live in the program; the two boxes that held them keep
    // their place among the captioned components.
    GroupBox2 = new QGroupBox(QStringLiteral("Default labels"), Panel1);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    GroupBox2->hide();
    GroupBox4 = new QGroupBox(QStringLiteral("Default settings"), Panel1);
    GroupBox4->setObjectName(QStringLiteral("GroupBox4"));
    GroupBox4->hide();

    connect(sg, &QTableView::doubleClicked, this, [this] { editCurrentCell(); });
    connect(sg->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        // A value column dragged by the user is what the profile keeps; a drag
        // stops where the column would be too narrow to read (or too wide).
        if (!m_applyingWidths && column == ParameterTableModel::ValueColumn) {
            // The flag checked above keeps the program's own width changes from being stored as if
            // the user had dragged the border. A size outside the limits is stored clamped, and
            // the columns are then laid out again so that the view matches the stored width.
            const int width =
                std::clamp(size, ParameterStore::MinValueColumnWidthPx, ParameterStore::MaxValueColumnWidthPx);
            m_core.SetValueColumnWidth(width);
            if (width != size)
                applyColumnWidths();
        }
    });
    connect(m_model, &ParameterTableModel::layoutMetricsChanged, this, [this] {
        applyColumnWidths();
        applyRowHeights();
    });
    // The header paints row 0 itself and does not follow cell changes, so its viewport is
    // repainted on any data change. The overload cast picks the update() that takes no arguments.
    connect(m_model, &QAbstractItemModel::dataChanged, sg->horizontalHeader()->viewport(),
        qOverload<>(&QWidget::update));
    // Every write, load, reset and language lays the comment column out again.
    connect(&m_store, &ParameterStore::valuesChanged, this, &SettingsWindow::applyColumnWidths);
    // A new row count needs both steps: new rows start out visible in the view, even those the
    // model gives a height of 0.
    connect(&m_store, &ParameterStore::rowCountChanged, this, [this] {
        applyColumnWidths();
        applyRowHeights();
    });
    connect(&m_store, &ParameterStore::rowVisibilityChanged, this, &SettingsWindow::applyColumnWidths);
}

void SettingsWindow::createMenu()
{
    miAction = menuBar()->addMenu(QStringLiteral("Action"));
    miAction->setObjectName(QStringLiteral("miAction"));
    // Gives each action its object name along with its caption. A new item must also be placed in,
    // or deliberately left out of, the list in createCaptions(), which is kept by hand.
    const auto item = [this](const char* name, const QString& caption) {
        QAction* a = miAction->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    miSetCurrentProfile = item("miSetCurrentProfile", QStringLiteral("Set Current"));
    miLoadProfile = item("miLoadProfile", QStringLiteral("Load Profile"));
    miSaveProfile = item("miSaveProfile", QStringLiteral("Save Profile"));
    miLoadSettingsOnly = item("miLoadSettingsOnly", QStringLiteral("Load Settings Only"));
    miResetSettingsOnly = item("miResetSettingsOnly", QStringLiteral("Reset Settings Only"));
    miResetProfile = item("miResetProfile", QStringLiteral("Reset Profile"));
    miSafeOutput = item("miSafeOutput", QStringLiteral("Safe &Output..."));
    miBreak1 = item("miBreak1", QStringLiteral("-"));
    miBreak1->setSeparator(true);
    miChangeFont = item("miChangeFont", QStringLiteral("Change Font"));
    // Hidden but still created, since createCaptions() counts it among the captioned items; the
    // same holds for miAbout.
    miChangeFont->setVisible(false);
    miAbout = item("miAbout", QStringLiteral("About"));
    miAbout->setVisible(false);
    miClose = item("miClose", QStringLiteral("Close"));

    connect(miSetCurrentProfile, &QAction::triggered, this, &SettingsWindow::setCurrentProfile);
    connect(miLoadProfile, &QAction::triggered, this, &SettingsWindow::loadAndApplyProfile);
    connect(miSaveProfile, &QAction::triggered, this, &SettingsWindow::saveProfile);
    connect(miLoadSettingsOnly, &QAction::triggered, this, &SettingsWindow::loadSettingsOnly);
    connect(miResetSettingsOnly, &QAction::triggered, this, &SettingsWindow::resetSettingsOnly);
    connect(miResetProfile, &QAction::triggered, this, &SettingsWindow::resetProfile);
    connect(miSafeOutput, &QAction::triggered, this, &SettingsWindow::editOutputGuards);
    connect(miClose, &QAction::triggered, this, &SettingsWindow::closeFromMenu);
}

void SettingsWindow::createCaptions()
{
    // The order of the calls below is the order in which the texts are matched to components.
    // Adding, removing or swapping one shifts the captions that follow it.
    m_captions = CaptionNode::ForWindow(this);
    // The panel's caption is covered by the grid; it only takes its line.
    m_captions->addText(QStringLiteral("Panel1"));
    m_captions->addGroupBox(GroupBox2);
    m_captions->addGroupBox(GroupBox4);
    // The language texts give one more line before the menu.
    m_captions->addText(QString());
    CaptionNode& action = m_captions->addMenu(miAction);
    // The separator and the two hidden actions are listed too, because each takes up a place in
    // the sequence. miSafeOutput is absent and so takes none.
    for (QAction* a : {miSetCurrentProfile, miLoadProfile, miSaveProfile, miLoadSettingsOnly, miResetSettingsOnly,
                       miResetProfile, miBreak1, miChangeFont, miAbout, miClose})
        action.addAction(a);
}

ICaptioned* SettingsWindow::captions() const
{
    return m_captions.get();
}

// A row outside the list gives an empty kind, which editCurrentCell() matches to no dialog. A list
// set through setEditorKinds() may therefore be shorter than the grid.
QString SettingsWindow::editorKind(int row) const
{
    return row >= 0 && row < m_editorKinds.size() ? m_editorKinds.at(row) : QString();
}

void SettingsWindow::applyColumnWidths()
{
    // setColumnWidth() emits sectionResized at once, so the flag has to be up for the whole loop;
    // otherwise the handler in createGrid() would store these widths as user choices and could
    // call back into this method.
    m_applyingWidths = true;
    for (const int column : {ParameterTableModel::ValueColumn, ParameterTableModel::CommentColumn})
        sg->setColumnWidth(column, std::max(0, m_model->columnWidth(column)));
    m_applyingWidths = false;
}

// Heights from the model serve only as a shown or hidden switch here: 0 hides the row, any other
// value shows it at the view's fixed default height.
void SettingsWindow::applyRowHeights()
{
    // Row 0 is drawn as the header.
    for (int row = 0; row < m_model->rowCount(); ++row)
        sg->setRowHidden(row, row == 0 || m_model->rowHeight(row) == 0);
}

void SettingsWindow::fitColumns()
{
    // The model shares out the width among the columns, so it must know the new width before the
    // columns are read back from it.
    m_model->setWindowWidth(width());
    applyColumnWidths();
}

void SettingsWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    fitColumns();
}

void SettingsWindow::closeEvent(QCloseEvent* event)
{
    // The window lives as long as the program: closing it only hides it.
    event->ignore();
    // The ignored event leaves the window as it was, so the hiding is done here, by the same path
    // as the menu's Close.
    closeByUser();
}

void SettingsWindow::closeByUser()
{
    // Hidden before the signal goes out, so that a slot asking isVisible() already gets false.
    hide();
    emit closedByUser();
}

void SettingsWindow::closeFromMenu()
{
    closeByUser();
}

QColor SettingsWindow::ReadableTextColour(const QColor& background)
{
    // Perceived brightness, 0..255: dark blues and reds take white text.
    const int brightness = (299 * background.red() + 587 * background.green() + 114 * background.blue()) / 1000;
    // The weights add up to 1000. Pure blue gives 114 * 255 / 1000 = 29 and pure red 76, both
    // below 140 and so white text; pure green gives 149 and takes black.
    return brightness < DarkBackgroundBelow ? QColor(Qt::white) : QColor(Qt::black);
}

QRect SettingsWindow::SwatchRect(const QRect& cell)
{
    // Both corners are inclusive. For a cell spanning x 0 to 99 the swatch runs from 90 to 98,
    // nine pixels wide, leaving one pixel free at the right edge and one at the bottom.
    return QRect(QPoint(cell.right() + 1 - SwatchRightInsetPx, cell.top()), QPoint(cell.right() - 1, cell.bottom() - 1));
}

void SettingsWindow::sgDrawCell(QPainter& painter, const QRect& cell, const QModelIndex& index) const
{
    // Pen and brush are changed below; the painter is shared with the cells drawn after this one,
    // so its state is put back at the end.
    painter.save();
    if (index.column() == ParameterTableModel::IndexColumn) {
        // An invalid variant means that the row has no colour of its own; the palette's base and
        // text colours are used then.
        const QVariant rowColour = index.data(Qt::BackgroundRole);
        painter.fillRect(cell, rowColour.isValid() ? rowColour.value<QColor>() : sg->palette().color(QPalette::Base));
        painter.setPen(rowColour.isValid() ? ReadableTextColour(rowColour.value<QColor>())
                                           : sg->palette().color(QPalette::Text));
        painter.drawText(cell.adjusted(IndexTextLeftPx, IndexTextTopPx, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                         index.data().toString());
    } else if (index.column() == ParameterTableModel::ValueColumn && index.row() >= 1) {
        // Blanks around the text are ignored, as in editColour(), so a cell that shows a swatch
        // also opens the colour dialog.
        const QString text = TrimBlanks(index.data().toString());
        if (IsColourText(text)) {
            const QRect swatch = SwatchRect(cell);
            painter.fillRect(swatch, ToQColor(ColourFromText(text)));
            painter.setPen(Qt::black);
            painter.setBrush(Qt::NoBrush);
            // A one-pixel outline covers one pixel more than the rectangle's width and height.
            // Shrinking by one keeps it inside the filled area: 90 to 98 stays 90 to 98.
            painter.drawRect(swatch.adjusted(0, 0, -1, -1));
        }
    }
    painter.restore();
}

void SettingsWindow::editCurrentCell()
{
    const QModelIndex current = sg->currentIndex();
    // Row 0 holds the titles, and comments have no dialog, so both are left to the grid's own
    // editing.
    if (!current.isValid() || current.column() != ParameterTableModel::ValueColumn || current.row() < 1)
        return;
    const int row = current.row();
    const QString kind = editorKind(row);
    // An empty or unknown kind falls through all branches, which leaves the cell with in-place
    // editing alone.
    if (kind == u"K")
        editNumber(row);
    else if (kind == u"C")
        editColour(row);
    else if (kind == u"F")
        editFontName(row);
    else if (kind == u"F2")
        editFontRows(row);
    else if (kind == u"O" || kind == u"S")
        editPath(row, kind);
    else if (kind == u"D")
        editFolder(row);
    else if (kind == u"A")
        editKeyCode(row);
}

namespace {

// An in-place editor open on the cell shows its new text once the current
// cell has left it and come back.
void RevisitCell(QTableView& grid, const QModelIndex& cell)
{
    // Setting the current index to the cell it is already on changes nothing in Qt, hence the step
    // to the neighbour. In the last column there is no neighbour and only the second call is made.
    const QModelIndex right = cell.siblingAtColumn(cell.column() + 1);
    if (right.isValid())
        grid.setCurrentIndex(right);
    grid.setCurrentIndex(cell);
}

} // namespace

void SettingsWindow::editNumber(int row)
{
    const QString text = m_store.value(row);
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (!ok || !std::isfinite(number)) {
        m_dialogs.showError(this, QStringLiteral("'%1' is not a valid floating point value").arg(text));
        return;
    }
    // A cancelled dialog gives no value and the stored text stays as it was. The shortest form
    // that reads back to the same double is written, so 0.1 stays "0.1" rather than a long run of
    // digits.
    if (const auto chosen = m_dialogs.enterNumber(this, number))
        m_core.EditParameterValue(row, QString::number(*chosen, 'g', QLocale::FloatingPointShortest));
    RevisitCell(*sg, m_model->index(row, ParameterTableModel::ValueColumn));
}

void SettingsWindow::editColour(int row)
{
    const QString text = TrimBlanks(m_store.value(row));
    // A text that is not a colour ends the edit without a message, unlike editNumber(), which
    // reports a bad value.
    if (!IsColourText(text))
        return;
    if (const auto chosen = m_dialogs.chooseColour(this, ToQColor(ColourFromText(text))))
        m_core.EditParameterValue(row, ColourToText(FromQColor(*chosen)));
    RevisitCell(*sg, m_model->index(row, ParameterTableModel::ValueColumn));
}

void SettingsWindow::editFontName(int row)
{
    FontChoice initial;
    initial.family = m_store.value(row);
    // Only the family is kept; a size or colour picked in the same dialog is dropped.
    // editFontRows() is the variant that stores all three.
    if (const auto chosen = m_dialogs.chooseFont(this, initial))
        m_core.EditParameterValue(row, chosen->family);
    RevisitCell(*sg, m_model->index(row, ParameterTableModel::ValueColumn));
}

void SettingsWindow::editFontRows(int row)
{
    // The name in this row, the size in the next, the colour in the one after.
    const int sizeRow = row + 1;
    const int colourRow = row + 2;
    // Near the end of the table the following rows may not exist. With 12 rows and row 10, the
    // size row 11 is there but the colour row 12 is not, so colour is neither read nor written.
    const bool hasSizeRow = sizeRow < m_store.rows();
    const bool hasColourRow = colourRow < m_store.rows();
    FontChoice initial;
    initial.family = m_store.value(row);
    // A missing size row and one that does not hold a whole number both start the dialog at size
    // 8.
    initial.pointSize = hasSizeRow ? ParseWholeInt(m_store.value(sizeRow)).value_or(DefaultFontEditorSize)
                                   : DefaultFontEditorSize;
    initial.colour = Qt::black;
    if (hasColourRow) {
        const QString colourText = TrimBlanks(m_store.value(colourRow));
        if (IsColourText(colourText))
            initial.colour = ToQColor(ColourFromText(colourText));
    }
    // The values go out as separate edits, name first, so a listener can briefly see the new
    // family with the old size and colour. Cancelling leaves all the rows alone.
    if (const auto chosen = m_dialogs.chooseFont(this, initial)) {
        m_core.EditParameterValue(row, chosen->family);
        if (hasSizeRow)
            m_core.EditParameterValue(sizeRow, QString::number(chosen->pointSize));
        if (hasColourRow)
            m_core.EditParameterValue(colourRow, ColourToText(FromQColor(chosen->colour)));
    }
    RevisitCell(*sg, m_model->index(row, ParameterTableModel::ValueColumn));
}

void SettingsWindow::editPath(int row, const QString& kind)
{
    FileDialogRequest request;
    request.initialPath = m_store.value(row);
    // Kind "S" asks for a file to write to; the only other kind sent here, "O", asks for one to
    // open.
    const auto chosen = kind == u"S" ? m_dialogs.saveFile(this, request) : m_dialogs.openFile(this, request);
    if (chosen)
        m_core.EditParameterValue(row, *chosen);
    RevisitCell(*sg, m_model->index(row, ParameterTableModel::ValueColumn));
}

void SettingsWindow::editFolder(int row)
{
    if (const auto chosen = m_dialogs.selectFolder(this, QString(), m_store.value(row)))
        m_core.EditParameterValue(row, *chosen);
    RevisitCell(*sg, m_model->index(row, ParameterTableModel::ValueColumn));
}

void SettingsWindow::editKeyCode(int row)
{
    // The helper parses the current text and is handed the dialog as a callback. Any outcome
    // without an error is written back, so choice.text has to be complete whenever choice.error is
    // empty.
    const KeyCodeChoice choice = ChooseKeyCodeText(m_store.value(row),
                                                   [this](int code) { return m_dialogs.chooseKeyCode(this, code); });
    if (!choice.error.isEmpty()) {
        m_dialogs.showError(this, choice.error);
        return;
    }
    m_core.EditParameterValue(row, choice.text);
    RevisitCell(*sg, m_model->index(row, ParameterTableModel::ValueColumn));
}

void SettingsWindow::editOutputGuards()
{
    OutputGuardsDialog::Edit(m_core, m_dialogs, this);
}

void SettingsWindow::reportFailure(const QString& what, const CommandErrors& errors)
{
    const QString text = what + QStringLiteral(": ") + JoinErrors(errors);
    m_dialogs.showError(this, text);
    // The log may be absent, in which case the message is only shown. Both places get the same
    // text.
    if (EventLog* log = m_core.ProgramLog())
        log->writeLog(text, LogCode::Event);
}

void SettingsWindow::setCurrentProfile()
{
    const CommandErrors errors = m_core.ApplyCurrentSettings();
    if (!errors.empty())
        reportFailure(QStringLiteral("Applying the settings of \"%1\"").arg(m_core.ProfileFiles().profileFileName()),
                      errors);
}

void SettingsWindow::loadProfile(bool apply)
{
    FileDialogRequest request;
    // The title is taken from the menu item, so it follows the caption the item has at that
    // moment.
    request.title = (apply ? miLoadProfile : miLoadSettingsOnly)->text();
    request.initialPath = m_core.ProfileFiles().profileFileName();
    const auto file = m_dialogs.openFile(this, request);
    if (!file)
        return;
    CommandErrors errors;
    {
        // The inner block ends the wait cursor before reportFailure() can open its message; the
        // other profile commands use the same scoping.
        WaitCursor wait;
        errors = m_core.LoadProfile(*file, apply);
    }
    if (!errors.empty())
        reportFailure(QStringLiteral("Loading the profile \"%1\"").arg(*file), errors);
}

void SettingsWindow::loadAndApplyProfile()
{
    loadProfile(true);
}

void SettingsWindow::loadSettingsOnly()
{
    loadProfile(false);
}

void SettingsWindow::saveProfile()
{
    FileDialogRequest request;
    request.title = miSaveProfile->text();
    request.initialPath = m_core.ProfileFiles().profileFileName();
    const auto file = m_dialogs.saveFile(this, request);
    if (!file)
        return;
    // Asked after the file dialog rather than before it, since the core's state can change while
    // the dialog is open.
    if (m_core.Busy()) {
        reportFailure(QStringLiteral("Saving the profile \"%1\"").arg(*file), {CommandBusy});
        return;
    }
    bool saved = false;
    {
        WaitCursor wait;
        saved = m_core.SaveProfile(*file);
    }
    // SaveProfile() gives only a yes or no, so the reason in the message is a fixed text, unlike
    // the error lists of the other commands.
    if (!saved)
        reportFailure(QStringLiteral("Saving the profile \"%1\"").arg(*file), {"the file could not be written"});
}

void SettingsWindow::resetSettingsOnly()
{
    const CommandErrors errors = m_core.ResetSettingsOnly();
    if (!errors.empty())
        reportFailure(QStringLiteral("Resetting the settings"), errors);
}

void SettingsWindow::resetProfile()
{
    CommandErrors errors;
    {
        WaitCursor wait;
        errors = m_core.ResetProfile();
    }
    // The message names the default profile file here, not the current one that
    // setCurrentProfile() reports.
    if (!errors.empty())
        reportFailure(QStringLiteral("Resetting the profile \"%1\"").arg(m_core.ProfileFiles().defaultProfileFile()),
                      errors);
}

} // namespace okulon
