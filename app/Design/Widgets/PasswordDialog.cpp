#include "app/Design/Widgets/PasswordDialog.h"

#include "app/Design/Strings.h"
#include "app/Design/Widgets/Colors.h"
#include "app/Design/Widgets/DesignContext.h"
#include "app/Design/Widgets/DesignFont.h"
#include "app/Design/Widgets/PanelButton.h"
#include "app/Design/Widgets/VonuMarkWidget.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

#include <algorithm>
#include <utility>

namespace pelk {
namespace {

// Base lengths, in points before the interface scale.
constexpr double dialogMargin = 20;
constexpr double markSize = 40;
constexpr double columnWidth = 280;
constexpr double gap = 14;
constexpr double lineGap = 6;
constexpr double reasonFont = 13;
constexpr double userFont = 12;
constexpr double fieldFont = 13;
constexpr double markLine = 2.2;

void setTextColour(QWidget* widget, Rgba colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, toQColor(colour));
    widget->setPalette(palette);
}

} // namespace

PasswordDialog::PasswordDialog(const Strings& strings, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
    , m_strings(strings)
    , m_mark(new VonuMarkWidget(strings, this))
    , m_reason(new QLabel(this))
    , m_user(new QLabel(this))
    , m_password(new QLineEdit(this))
    , m_failure(new QLabel(this))
    , m_cancel(new PanelButton(QString(), PanelButtonStyle{false, false}, this))
    , m_ok(new PanelButton(QString(), PanelButtonStyle{true, false}, this))
    , m_row(new QHBoxLayout(this))
    , m_column(new QVBoxLayout)
    , m_buttons(new QHBoxLayout)
    , m_buttonGap(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed))
{
    setModal(false);
    m_reason->setWordWrap(true);
    m_reason->setTextFormat(Qt::PlainText);
    m_user->setTextFormat(Qt::PlainText);
    m_password->setEchoMode(QLineEdit::Password);
    // No input method keeps, predicts or shows what is typed.
    m_password->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText
                                    | Qt::ImhNoAutoUppercase);
    m_password->setContextMenuPolicy(Qt::NoContextMenu);
    m_failure->setWordWrap(true);
    m_failure->setTextFormat(Qt::PlainText);
    QSizePolicy keepsRoom = m_failure->sizePolicy();
    keepsRoom.setRetainSizeWhenHidden(true);
    m_failure->setSizePolicy(keepsRoom);
    m_failure->hide();

    m_column->addWidget(m_reason);
    m_column->addWidget(m_user);
    m_column->addWidget(m_password);
    m_column->addWidget(m_failure);
    m_column->addSpacerItem(m_buttonGap);
    m_buttons->addStretch(1);
    m_buttons->addWidget(m_cancel);
    m_buttons->addWidget(m_ok);
    m_column->addLayout(m_buttons);
    m_row->addWidget(m_mark, 0, Qt::AlignTop);
    m_row->addLayout(m_column, 1);
    m_row->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_password, &QLineEdit::returnPressed, this, &PasswordDialog::accept);
    connect(m_ok, &PanelButton::clicked, this, &PasswordDialog::accept);
    connect(m_cancel, &PanelButton::clicked, this, &PasswordDialog::reject);

    DesignContext* context = DesignContext::attach(this);
    // Gives the field the design's control colours until a theme is applied.
    context->setDark(context->isDark());
    connect(context, &DesignContext::changed, this, &PasswordDialog::restyle);
    restyle();
}

PasswordDialog::~PasswordDialog() { clearPassword(); }

void PasswordDialog::restyle()
{
    const double f = DesignContext::scaleFor(this);
    const Palette& palette = DesignContext::paletteFor(this);

    const int edge = int(dialogMargin * f);
    m_row->setContentsMargins(edge, edge, edge, edge);
    m_row->setSpacing(int(gap * f));
    m_column->setSpacing(int(lineGap * f));
    // The buttons stand a little further off than the lines above them.
    m_buttonGap->changeSize(0, int((gap - 2 * lineGap) * f), QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_buttons->setSpacing(int(lineGap * f));

    m_mark->setFixedSize(int(markSize * f), m_mark->heightForWidth(int(markSize * f)));
    m_mark->setLineWidth(markLine * f);
    m_mark->setColour(toQColor(palette.accent));
    m_reason->setFont(Design::font(reasonFont * f, QFont::DemiBold));
    m_reason->setFixedWidth(int(columnWidth * f));
    setTextColour(m_reason, palette.value);
    m_user->setFont(Design::font(userFont * f, QFont::Normal));
    setTextColour(m_user, palette.muted);
    m_password->setFont(Design::font(fieldFont * f, QFont::Normal));
    m_failure->setFont(Design::font(userFont * f, QFont::Normal));
    m_failure->setFixedWidth(int(columnWidth * f));
    // As tall as the longer of its two texts, so the dialog keeps its size
    // from one to the other.
    const QFontMetrics metrics(m_failure->font());
    int lines = 0;
    for (const char* key : {"passwordDialogChecking", "lockFailed"})
        lines = std::max(
            lines, metrics.boundingRect(QRect(0, 0, int(columnWidth * f), 100000), Qt::TextWordWrap, m_strings.say(key))
                       .height());
    m_failure->setFixedHeight(lines);
    showCheckState();
    m_cancel->updateGeometry();
    m_ok->updateGeometry();
    m_column->invalidate();
    update();
}

void PasswordDialog::ask(const QString& reason, const QString& user, Handlers handlers)
{
    m_handlers = std::move(handlers);
    clearPassword();
    setChecking(false);
    setWindowTitle(m_strings.say("passwordDialogTitle"));
    m_reason->setText(reason);
    m_user->setText(m_strings.say("passwordDialogUser", user));
    m_failure->hide();
    m_password->setPlaceholderText(m_strings.say("passwordDialogPassword"));
    m_cancel->setText(m_strings.say("passwordDialogCancel"));
    m_ok->setText(m_strings.say("passwordDialogOK"));
    restyle();
    show();
    raise();
    activateWindow();
    m_password->setFocus(Qt::OtherFocusReason);
}

void PasswordDialog::retry()
{
    if (!isVisible())
        return;
    // What was typed during the check stays for this try.
    setChecking(false);
    m_failure->show();
    // The window has kept the keyboard, unless the user took it elsewhere
    // meanwhile: then it stays there.
    m_password->setFocus(Qt::OtherFocusReason);
    if (!m_waiting.empty() && m_handlers.answered) {
        SecretBytes next = std::move(m_waiting.front());
        m_waiting.pop_front();
        give(std::move(next));
    }
}

void PasswordDialog::dismiss()
{
    m_handlers = {};
    clearPassword();
    setChecking(false);
    if (isVisible())
        QDialog::reject();
}

void PasswordDialog::accept()
{
    if (m_checking) {
        // Typed ahead: held back for the answer, the field cleared for more.
        if (!m_password->text().isEmpty())
            m_waiting.push_back(takePassword());
        return;
    }
    SecretBytes password = takePassword();
    // Nobody waits for an answer: nothing to check, the dialog just closes.
    if (!m_handlers.answered) {
        m_handlers = {};
        QDialog::accept();
        return;
    }
    give(std::move(password));
}

void PasswordDialog::give(SecretBytes password)
{
    setChecking(true);
    // A copy: the handler may end the request, dropping the dialog's own.
    const auto answered = m_handlers.answered;
    answered(std::move(password));
}

void PasswordDialog::reject()
{
    Handlers handlers = std::exchange(m_handlers, {});
    clearPassword();
    setChecking(false);
    QDialog::reject();
    if (handlers.cancelled)
        handlers.cancelled();
}

void PasswordDialog::setChecking(bool checking)
{
    m_checking = checking;
    // Faded while the password is checked; the field keeps the focus (the
    // buttons never take it) and takes typing.
    m_ok->setEnabled(!checking);
    showCheckState();
}

void PasswordDialog::showCheckState()
{
    const Palette& palette = DesignContext::paletteFor(this);
    if (m_checking) {
        m_failure->setText(m_strings.say("passwordDialogChecking"));
        setTextColour(m_failure, palette.muted);
        m_failure->show();
    } else {
        m_failure->setText(m_strings.say("lockFailed"));
        setTextColour(m_failure, palette.accent);
    }
}

SecretBytes PasswordDialog::takePassword()
{
    QString typed = m_password->text();
    // The field lets go of its copy (and of its edit history) first, so
    // that ours is the only one left and is wiped where it lies.
    m_password->clear();
    QByteArray utf8 = typed.toUtf8();
    SecretBytes password(ByteView(reinterpret_cast<const std::uint8_t*>(utf8.constData()), std::size_t(utf8.size())));
    secureWipe(utf8.data(), std::size_t(utf8.size()));
    secureWipe(typed.data(), std::size_t(typed.size()) * sizeof(QChar));
    return password;
}

void PasswordDialog::clearPassword()
{
    SecretBytes dropped = takePassword();
    (void)dropped;
    // SecretBytes wipes itself as it goes.
    m_waiting.clear();
}

void PasswordDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), toQColor(DesignContext::paletteFor(this).body));
}

} // namespace pelk
