/*
 * Turns the running attachment activities into progress text with cancel buttons, either summed up
 * on one line or with a row for each intake. Both widgets refresh on itemsChanged: they take the
 * sorted list from `intakes`, keep the texts and ids they need, and paint from that copy. The
 * cancel buttons are child widgets while the text is painted, and painting reads a button's x to
 * know where the text must end. The drop overlay is independent of this and paints a translucent
 * panel with a prompt.
 */
#include "app/HUD/IntakeProgress.h"

#include "app/Design/Strings.h"
#include "app/Design/Widgets/Colors.h"
#include "app/Design/Widgets/DesignContext.h"
#include "app/Design/Widgets/QuietButton.h"
#include "app/HUD/RowPainting.h"

#include "core/Platform/Unicode.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace pelk {

namespace {

TextStyle smallMono(RowLook look) { return look.style(10, TextWeight::regular, true); }

QuietButton* makeCancelButton(const Strings& strings, QWidget* parent)
{
    auto* button = new QuietButton(strings.say("cancelAttachment"), parent);
    button->setFont(RowPainting::font(smallMono(RowLook::of(parent))));
    return button;
}

// NFC as a sequence of Unicode scalars (UTF-32), which orders like them.
std::u32string scalars(const QString& text)
{
    // Composing first makes both spellings of an accented letter, one scalar or a letter with a
    // combining mark, give the same key.
    const QString composed = QString::fromStdString(Unicode::nfc(text.toStdString()));
    // Comparing QString's UTF-16 units would put scalars from U+10000 up, stored as surrogates,
    // before U+E000 to U+FFFF.
    const QList<uint> points = composed.toUcs4();
    return std::u32string(points.begin(), points.end());
}

void paintLine(QPainter& painter, RowLook look, const QString& text, QRectF rect, const Palette& palette,
               PaletteRole color)
{
    RowText line = RowLook::text(text, smallMono(look), color);
    RowPainting::paintText(painter, line, rect, palette);
}

} // namespace

namespace IntakeProgress {

std::vector<Activity> intakes(const AttachmentActivities::Items& items)
{
    // The keys are made once for each intake, since normalising inside the comparison would repeat
    // it many times.
    std::vector<std::pair<std::u32string, Activity>> keyed;
    for (const auto& [id, activity] : items)
        if (activity.source)
            keyed.emplace_back(scalars(activity.name), activity);
    // Intakes with equal names keep the order they have in `items`, so they don't swap places
    // arbitrarily between refreshes.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Activity> sorted;
    sorted.reserve(keyed.size());
    for (auto& entry : keyed)
        sorted.push_back(std::move(entry.second));
    return sorted;
}

QString lineLabel(const Strings& strings, const std::vector<Activity>& intakes)
{
    if (intakes.empty())
        return QString();
    if (intakes.size() == 1)
        return intakes.front().name;
    // Three intakes, the first named "a.pdf", give "a.pdf +2".
    return intakes.front().name + QStringLiteral(" +") + strings.number(std::int64_t(intakes.size() - 1));
}

std::pair<std::int64_t, std::int64_t> sums(const std::vector<Activity>& intakes)
{
    // Adding bytes weights each intake by its size: 30 of 100 and 50 of 300 give 80 of 400. No
    // intakes give zero for both.
    std::int64_t completed = 0;
    std::int64_t total = 0;
    for (const Activity& activity : intakes) {
        completed += activity.completed;
        total += activity.total;
    }
    return {completed, total};
}

void cancelAll(AttachmentActivities& activities, const std::vector<Uuid>& ids)
{
    for (const Uuid& id : ids)
        activities.cancel(id);
}

} // namespace IntakeProgress

// m_cancel is made from m_strings, so m_strings has to stay declared before it in the class.
IntakeProgressLine::IntakeProgressLine(AttachmentActivities& activities, const Strings& strings, QWidget* parent)
    : QWidget(parent), m_activities(activities), m_strings(strings), m_cancel(makeCancelButton(m_strings, this))
{
    connect(m_cancel, &QAbstractButton::clicked, this, [this] {
        // cancelAll walks its list by reference, and a cancel that leads to itemsChanged makes
        // refresh rewrite m_ids. The copy keeps the loop valid and limits it to the intakes shown
        // at the click.
        const std::vector<Uuid> ids = m_ids;
        IntakeProgress::cancelAll(m_activities, ids);
    });
    connect(&activities, &AttachmentActivities::itemsChanged, this, &IntakeProgressLine::refresh);
    // The signal reports only later changes, so the first content is fetched here.
    refresh();
}

void IntakeProgressLine::refresh()
{
    const auto intakes = IntakeProgress::intakes(m_activities.items());
    // The ids come from the same list as the label and the sums, so the button cancels what the
    // line shows.
    m_ids.clear();
    for (const auto& activity : intakes)
        m_ids.push_back(activity.id);
    m_label = IntakeProgress::lineLabel(m_strings, intakes);
    const auto [completed, total] = IntakeProgress::sums(intakes);
    m_progress = m_strings.attachmentProgress(completed, total);
    update();
}

QSize IntakeProgressLine::sizeHint() const
{
    const RowLook look = RowLook::of(this);
    return QSize(int(std::round(look.scaled(492))), int(std::round(look.scaled(26))));
}

void IntakeProgressLine::resizeEvent(QResizeEvent*)
{
    const QSize button = m_cancel->sizeHint();
    // The button sits at the right edge, centred in height; paintEvent measures the text's room
    // from its x.
    m_cancel->setGeometry(width() - button.width(), (height() - button.height()) / 2, button.width(), button.height());
}

void IntakeProgressLine::paintEvent(QPaintEvent*)
{
    const RowLook look = RowLook::of(this);
    const Palette& palette = DesignContext::paletteFor(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const double gap = look.scaled(8);
    const double progressWidth = RowPainting::textWidth(RowLook::text(m_progress, smallMono(look), &Palette::muted));
    // The line is filled from the right: button, gap, progress, gap, then the name in what is
    // left. With the button at 440, a gap of 8 and progress 60 wide, progress starts at 372 and
    // the name gets 364. A narrow widget leaves the name a width of 0, not a negative one.
    const double right = m_cancel->x() - gap;
    paintLine(painter, look, m_progress, QRectF(right - progressWidth, 0, progressWidth, height()), palette,
              &Palette::muted);
    paintLine(painter, look, m_label, QRectF(0, 0, std::max(0.0, right - progressWidth - gap), height()), palette,
              &Palette::muted);
}

IntakeProgressList::IntakeProgressList(AttachmentActivities& activities, const Strings& strings, QWidget* parent)
    : QWidget(parent), m_activities(activities), m_strings(strings)
{
    connect(&activities, &AttachmentActivities::itemsChanged, this, &IntakeProgressList::refresh);
    refresh();
}

// These accessors use `at`, which throws std::out_of_range for a row past the end.
QString IntakeProgressList::rowName(std::size_t row) const { return m_rows.at(row).name; }
QString IntakeProgressList::rowProgress(std::size_t row) const { return m_rows.at(row).progress; }
QuietButton* IntakeProgressList::rowCancel(std::size_t row) const { return m_rows.at(row).cancel; }

void IntakeProgressList::refresh()
{
    // A refresh can be set off by a click on one of these very buttons. deleteLater keeps the
    // button alive until its signal has returned; deleting it here would destroy the sender in
    // mid-call.
    for (Row& row : m_rows)
        row.cancel->deleteLater();
    m_rows.clear();
    for (const auto& activity : IntakeProgress::intakes(m_activities.items())) {
        Row row{activity.id, activity.name, m_strings.attachmentProgress(activity.completed, activity.total),
                makeCancelButton(m_strings, this)};
        // The id is captured by value because the row it came from is replaced at the next
        // refresh.
        connect(row.cancel, &QAbstractButton::clicked, this, [this, id = activity.id] { m_activities.cancel(id); });
        // Qt leaves a child added to an already visible parent hidden until it is shown.
        row.cancel->show();
        m_rows.push_back(std::move(row));
    }
    place();
    // The number of rows may have changed, so the layout has to ask for the height again.
    updateGeometry();
    update();
}

double IntakeProgressList::rowHeight() const
{
    const RowLook look = RowLook::of(this);
    // All the buttons have the same label and font, so the first one's height stands for every
    // row.
    const double button = m_rows.empty() ? 0 : m_rows.front().cancel->sizeHint().height();
    return std::max(RowPainting::lineHeight(smallMono(look)), button);
}

// Rows don't wrap, so the width plays no part. Rounding up once for the whole list keeps the last
// row uncut: three rows of 17.4 make 52.2, and 53 is returned.
int IntakeProgressList::heightForWidth(int) const { return int(std::ceil(rowHeight() * double(m_rows.size()))); }

QSize IntakeProgressList::sizeHint() const
{
    return QSize(int(std::round(RowLook::of(this).scaled(492))), heightForWidth(0));
}

void IntakeProgressList::resizeEvent(QResizeEvent*) { place(); }

void IntakeProgressList::place()
{
    const double h = rowHeight();
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const QSize button = m_rows[i].cancel->sizeHint();
        // Each position is rounded from the exact product, so errors don't add up down the list.
        // With rows 17.5 high and a button of 16, the second button is at 17.5 + 0.75 = 18.25,
        // rounded to 18.
        m_rows[i].cancel->setGeometry(width() - button.width(),
                                      int(std::round(h * double(i) + (h - button.height()) / 2)), button.width(),
                                      button.height());
    }
}

void IntakeProgressList::paintEvent(QPaintEvent*)
{
    const RowLook look = RowLook::of(this);
    const Palette& palette = DesignContext::paletteFor(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const double h = rowHeight();
    const double gap = look.scaled(8);
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const Row& row = m_rows[i];
        // Text uses the same row height as `place`, which keeps it level with the buttons;
        // changing one means changing the other.
        const double top = h * double(i);
        const double progressWidth =
            RowPainting::textWidth(RowLook::text(row.progress, smallMono(look), &Palette::muted));
        const double right = row.cancel->x() - gap;
        paintLine(painter, look, row.progress, QRectF(right - progressWidth, top, progressWidth, h), palette,
                  &Palette::muted);
        paintLine(painter, look, row.name, QRectF(0, top, std::max(0.0, right - progressWidth - gap), h), palette,
                  &Palette::muted);
    }
}

DraftDropOverlay::DraftDropOverlay(const Strings& strings, QWidget* parent) : QWidget(parent), m_strings(strings)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QRectF DraftDropOverlay::panelRect() const
{
    const RowLook look = RowLook::of(this);
    const double inset = look.scaled(10);
    return QRectF(rect()).adjusted(inset, inset, -inset, -inset);
}

void DraftDropOverlay::paintEvent(QPaintEvent*)
{
    const RowLook look = RowLook::of(this);
    const Palette& palette = DesignContext::paletteFor(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF panel = panelRect();
    const double radius = look.scaled(10);
    QPainterPath shape;
    shape.addRoundedRect(panel, radius, radius);
    QColor body = toQColor(palette.body);
    // An opaque body colour ends up at 0.92, so the draft stays faintly visible beneath; the drop
    // zone's tint then goes over it.
    body.setAlphaF(body.alphaF() * 0.92f);
    painter.fillPath(shape, body);
    painter.fillPath(shape, toQColor(palette.dropZoneFill));
    // The border's width stays 2 at every scale; its dashes scale.
    RowPainting::paintDashedBorder(painter, panel, radius, 2, look.scaled(5), look.scaled(4),
                                   toQColor(palette.dropZoneBorder));
    // The RowText only carries the string and its style here. The painter itself wraps and centres
    // the text, at least 16 in from the panel's edges.
    RowText text = RowLook::text(m_strings.say("dropOntoDraft"), look.style(13), &Palette::accent, 0, TextElide::none);
    const QRectF inner = panel.adjusted(look.scaled(16), look.scaled(16), -look.scaled(16), -look.scaled(16));
    painter.setFont(RowPainting::font(text.style));
    painter.setPen(toQColor(palette.accent));
    painter.drawText(inner, Qt::AlignCenter | Qt::TextWordWrap, text.text);
}

} // namespace pelk
