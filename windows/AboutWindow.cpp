/*
 * Builds a small dialog once, in its constructor, and from then on only shows and hides it. The
 * constructor creates the controls, lays them out, collects the translatable ones in a caption
 * tree and finally hands the window's geometry to the places storage. The destructor takes the
 * geometry back out of that storage, so the storage must still exist then.
 */
#include "AboutWindow.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace okulon {

namespace {

// The product name stands out from the lines under it by this factor.
constexpr double ProductFontScale = 1.5;

} // namespace

QString AboutVersionText()
{
    return QStringLiteral("Version ") + ProgramVersion();
}

AboutWindow::AboutWindow(IWindowPlaces& places, QWidget* parent)
    : QDialog(parent)
    , m_places(places)
{
    setObjectName(QStringLiteral("fAbout"));
    setWindowTitle(QStringLiteral("About"));
    // The main window shows and hides this window; closing it must never end
    // the program.
    setAttribute(Qt::WA_QuitOnClose, false);

    // Created in the order the language texts name them.
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    lProduct = new QLabel(QStringLiteral("Okulon"), this);
    lProduct->setObjectName(QStringLiteral("lProduct"));
    QFont productFont = lProduct->font();
    productFont.setBold(true);
    // Worked out in fractional points: a 9 point font becomes 13.5.
    productFont.setPointSizeF(productFont.pointSizeF() * ProductFontScale);
    lProduct->setFont(productFont);
    lReleased = new QLabel(QStringLiteral("Released"), this);
    lReleased->setObjectName(QStringLiteral("lReleased"));
    lReleaseDate = new QLabel(QStringLiteral("March, 2016"), this);
    lReleaseDate->setObjectName(QStringLiteral("lReleaseDate"));
    lVersion = new QLabel(AboutVersionText(), this);
    lVersion->setObjectName(QStringLiteral("lVersion"));

    auto* released = new QHBoxLayout;
    released->addWidget(lReleased);
    released->addWidget(lReleaseDate);
    released->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lProduct, 0, Qt::AlignHCenter);
    layout->addWidget(lVersion, 0, Qt::AlignHCenter);
    layout->addLayout(released);
    layout->addStretch();
    layout->addLayout(buttons);

    connect(OKButton, &QPushButton::clicked, this, &AboutWindow::closeAbout);

    // The root stands for the title. With the four captions added below it makes the five of
    // CaptionLines, so a caption added or removed here has to change that constant too.
    m_captions = CaptionNode::ForWindow(this);
    m_captions->addButton(OKButton);
    m_captions->addLabel(lProduct);
    m_captions->addLabel(lReleased);
    m_captions->addLabel(lReleaseDate);

    // Comes last, when controls and layout are in place for the geometry that is restored.
    m_places.attachWindow(Profiles::FAbout, &m_geometry);
}

AboutWindow::~AboutWindow()
{
    // Done in the destructor's body, while m_geometry and the widget it refers to are still alive;
    // members and base class go only afterwards.
    m_places.detachWindow(Profiles::FAbout, &m_geometry, true);
}

void AboutWindow::closeAbout()
{
    // Hiding keeps the object, its captions and its geometry for the next time it is shown.
    hide();
}

} // namespace okulon
