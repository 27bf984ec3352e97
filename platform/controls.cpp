/*
 * Implements the platform widgets the window is built from. Timer keeps a grid of firings counted
 * in whole periods from an origin on clockNanoseconds. It re-arms its Alarm (by default a precise
 * single-shot QTimer) before each firing's handler runs, so a slow handler does not push later
 * firings back. startIn runs a one-off first action after a delay. BevelButton paints its picture
 * as the whole face; Canvas paints an optional backdrop and then its Paint callback; Listbox is a
 * table view over a model of string rows with bounds-checked cell access; TextField holds one
 * character and hands every key, Tab included, to its KeyDown callback. Callbacks run through
 * guarded.
 */
#include "platform/controls.h"
#include "platform/errors.h"
#include "platform/services.h"
#include "platform/ticks.h"
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <algorithm>

namespace platform {

// --- Timer ---------------------------------------------------------------

namespace {


// The event loop's single-shot timer; precise, as the clocks' passes need.
class QtAlarm : public Alarm {
public:
    QtAlarm()
    {
        // A precise timer keeps millisecond accuracy instead of allowing the coarse timer's
        // tolerance.
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [this] { ring(); });
    }
    void arm(int delayMs) override { timer_.start(delayMs); }
    void cancel() override { timer_.stop(); }

private:
    QTimer timer_;
};

} // namespace

Timer::Timer(QObject* parent, std::unique_ptr<Alarm> alarm)
    : QObject(parent), alarm_(alarm ? std::move(alarm) : std::make_unique<QtAlarm>())
{
    // Every ring of the alarm, default or injected, ends up in Fire.
    alarm_->ring = [this] { Fire(); };
}

Timer::~Timer()
{
    alarm_->cancel();
}

void Timer::setMode(int mode)
{
    mode_ = mode;
}

void Timer::setPeriod(int ms)
{
    period_ = ms;
    // A period change while running restarts the grid from now. During a startIn wait (first_ set)
    // the pending first firing keeps its time.
    if (enabled_ && !first_)
        startGrid(clockNanoseconds(), 1);
}

// next is the index of the next firing on the grid; startIn passes 0, so its first firing falls on
// the origin itself.
void Timer::startGrid(int64_t start, int64_t next)
{
    gridStart_ = start;
    next_ = next;
    armNext(clockNanoseconds());
}

int Timer::waitMs(int64_t now) const
{
    // In the alarm's unit.
    return int(timerWaitMilliseconds(NextDue() - now));
}

void Timer::armNext(int64_t now)
{
    alarm_->arm(waitMs(now));
}

// Example: a 10 ms period with origin 0. A firing at 35 ms with next_ 3 gives passed 3 and next_
// 4, so the next firing comes at 40. After a stall to 95 ms, next_ jumps to 10, and the missed
// firings are dropped rather than run in a burst.
void Timer::armAfter(int64_t now)
{
    // The next firing due after now; at least the one after the firing
    // running now, which may have rung up to half a millisecond early.
    const int64_t periodNs = int64_t(period_) * nanosecondsPerMillisecond;
    // The period check avoids a division by zero. A time before the origin, inside startIn's
    // delay, counts as 0 periods.
    const int64_t passed = periodNs > 0 && now >= gridStart_ ? (now - gridStart_) / periodNs : 0;
    next_ = std::max(next_ + 1, passed + 1);
    // Never longer than a period, also on a clock that stands still.
    alarm_->arm(std::min(waitMs(now), period_));
}

// Enabling a timer that is already on keeps its grid. Disabling it, or enabling it with mode 0,
// cancels the alarm and drops a pending startIn action. enabledChanged is emitted only on a real
// change.
void Timer::setEnabled(bool on)
{
    const bool changed = on != enabled_;
    enabled_ = on;
    if (on && mode_ != 0) {
        if (changed)
            startGrid(clockNanoseconds(), 1);
    } else {
        alarm_->cancel();
        first_ = nullptr;
    }
    if (changed)
        emit enabledChanged(on);
}

void Timer::startIn(int firstDelayMs, std::function<void()> first)
{
    const bool changed = !enabled_;
    enabled_ = true;
    first_ = std::move(first);
    firstDelay_ = firstDelayMs;
    // The first firing comes at now plus the delay, and later ones follow whole periods after it.
    startGrid(clockNanoseconds() + firstDelayMs * nanosecondsPerMillisecond, 0);
    if (changed)
        emit enabledChanged(true);
}

void Timer::Reset()
{
    // The next firing comes one period from now.
    if (enabled_)
        startGrid(clockNanoseconds(), 1);
}

void Timer::Fire()
{
    // A ring that arrives after the timer was disabled is ignored.
    if (!enabled_)
        return;
    // Armed before the firing runs, which may stop the timer or start it anew.
    armAfter(clockNanoseconds());
    // first_ is emptied before it runs, so it runs only once. Its return skips the mode 1
    // switch-off, so a single-shot timer stays on after a startIn first action.
    if (first_) {
        std::function<void()> first = std::move(first_);
        first_ = nullptr;
        guarded(first);
        return;
    }
    if (mode_ == 1) {
        // Cancels the alarm that armAfter has just set.
        alarm_->cancel();
        enabled_ = false; // a single-shot timer is off once it has fired
        emit enabledChanged(false);
    }
    // Action runs after the mode 1 switch-off, so it can enable the timer again.
    if (Action)
        guarded(Action);
}

// --- BevelButton -----------------------------------------------------------

RadioButton::RadioButton(const QString& caption, QWidget* parent) : QRadioButton(caption, parent) {}

// The whole widget rectangle counts as the button, not only the indicator and text.
bool RadioButton::hitButton(const QPoint& pos) const { return rect().contains(pos); }

BevelButton::BevelButton(QWidget* parent) : QAbstractButton(parent)
{
    QObject::connect(this, &QAbstractButton::clicked, this, [this] {
        if (Action)
            guarded(Action);
    });
}

void BevelButton::setIcon(Ref<Picture> pic)
{
    icon_ = pic;
    update();
}

void BevelButton::setIconDY(int dy)
{
    iconDY_ = dy;
    update();
}

void BevelButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (icon_.isNil())
        return;
    const QImage& image = icon_->image();
    // The picture is the whole face, centred in the area below IconDY.
    QRect area(0, iconDY_, width(), height() - iconDY_);
    // Dividing by the device pixel ratio gives the logical size. Example: a 173x76 button with
    // IconDY 30 and a 40x20 picture draws at (66, 43).
    QSize size = image.size() / image.devicePixelRatio();
    QPoint topLeft(area.x() + (area.width() - size.width()) / 2,
                   area.y() + (area.height() - size.height()) / 2);
    if (!isDown()) {
        p.drawImage(QRect(topLeft, size), image);
        return;
    }
    // Pressed: the face darkens, not the transparent rest of the picture.
    QImage pressed = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter shade(&pressed);
    shade.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    // The alpha of 40 darkens the face by about 16%.
    shade.fillRect(pressed.rect(), QColor(0, 0, 0, 40));
    shade.end();
    p.drawImage(QRect(topLeft, size), pressed);
}

// --- Canvas ----------------------------------------------------------------

Canvas::Canvas(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void Canvas::setBackdrop(Ref<Picture> pic)
{
    backdrop_ = pic;
    update();
}

// Shared by paintEvent and renderToImage. The backdrop is drawn unscaled at the top left, beneath
// whatever Paint draws.
void Canvas::draw(QPainter& painter)
{
    if (!backdrop_.isNil())
        painter.drawImage(QPointF(0, 0), backdrop_->image());
    if (Paint) {
        Graphics g(painter);
        Paint(g);
    }
}

void Canvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    guarded([&] { draw(painter); });
}

QImage Canvas::renderToImage()
{
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    // The image starts white, so transparent parts of the drawing come out white.
    image.fill(Qt::white);
    QPainter painter(&image);
    draw(painter);
    return image;
}

// --- Listbox ---------------------------------------------------------------

class ListboxModel : public QAbstractTableModel {
public:
    // Every column starts as not editable.
    explicit ListboxModel(int columns) : columns_(columns), editable_(columns, false) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        // A flat table: only the root has rows.
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : columns_;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Only the display and edit roles return the cell's text; other roles get an empty value.
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
            return {};
        return rows_[index.row()][index.column()];
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (!index.isValid() || role != Qt::EditRole)
            return false;
        rows_[index.row()][index.column()] = value.toString();
        emit dataChanged(index, index);
        return true;
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (index.isValid() && editable_[index.column()])
            f |= Qt::ItemIsEditable;
        return f;
    }

    void append(const QString& first)
    {
        int row = static_cast<int>(rows_.size());
        beginInsertRows(QModelIndex(), row, row);
        std::vector<QString> cells(columns_);
        // Only the first cell is given; the others start empty.
        cells[0] = first;
        rows_.push_back(std::move(cells));
        endInsertRows();
    }
    void clear()
    {
        beginResetModel();
        rows_.clear();
        endResetModel();
    }
    // These accessors do not check bounds; Listbox::check does that before calling them.
    const QString& cell(int64_t r, int64_t c) const { return rows_[r][c]; }
    void setCell(int64_t r, int64_t c, const QString& text)
    {
        rows_[r][c] = text;
        QModelIndex i = index(static_cast<int>(r), static_cast<int>(c));
        emit dataChanged(i, i);
    }

    int columns_;
    std::vector<bool> editable_;
    std::vector<std::vector<QString>> rows_;
};

Listbox::Listbox(int columnCount, QWidget* parent)
    : QTableView(parent), model_(new ListboxModel(columnCount))
{
    // Parenting the model to the view deletes it with the view.
    model_->setParent(this);
    setModel(model_);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // With no edit triggers, a cell can be edited only through EditCell.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

Listbox::~Listbox() = default;

int Listbox::ColumnCount() const { return model_->columns_; }

int64_t Listbox::ListCount() const { return static_cast<int64_t>(model_->rows_.size()); }

void Listbox::AddRow(const QString& text)
{
    model_->append(text);
    // DeleteAllRows sets lastIndex_ back to -1.
    lastIndex_ = ListCount() - 1;
}

void Listbox::DeleteAllRows()
{
    model_->clear();
    lastIndex_ = -1;
}

void Listbox::check(int64_t row, int64_t column) const
{
    // The message gives the bad index and the count, for example "row 5 of 5".
    if (row < 0 || row >= ListCount())
        throw OutOfBoundsException(QStringLiteral("row %1 of %2").arg(row).arg(ListCount()));
    if (column < 0 || column >= model_->columns_)
        throw OutOfBoundsException(QStringLiteral("column %1 of %2").arg(column).arg(model_->columns_));
}

QString Listbox::Cell(int64_t row, int64_t column) const
{
    check(row, column);
    return model_->cell(row, column);
}

void Listbox::setCell(int64_t row, int64_t column, const QString& text)
{
    check(row, column);
    model_->setCell(row, column, text);
}

void Listbox::setColumnEditable(int column, bool editable)
{
    if (column < 0 || column >= model_->columns_)
        throw OutOfBoundsException(QStringLiteral("column %1 of %2").arg(column).arg(model_->columns_));
    model_->editable_[column] = editable;
}

bool Listbox::ColumnEditable(int column) const
{
    // Out-of-range columns give false here, where setColumnEditable throws.
    return column >= 0 && column < model_->columns_ && model_->editable_[column];
}

void Listbox::EditCell(int64_t row, int64_t column)
{
    check(row, column);
    edit(model_->index(static_cast<int>(row), static_cast<int>(column)));
}

void Listbox::mousePressEvent(QMouseEvent* event)
{
    QModelIndex index = indexAt(event->pos());
    bool handled = false;
    if (index.isValid() && CellClick) {
        guarded([&] {
            // The callback gets the cell plus the pixel position in the view; a true result skips
            // the default press handling.
            handled = CellClick(index.row(), index.column(), event->pos().x(), event->pos().y());
        });
    }
    if (!handled)
        QTableView::mousePressEvent(event);
}

// --- TextField -------------------------------------------------------------

TextField::TextField(QWidget* parent) : QLineEdit(parent)
{
    // The field holds one character at most.
    setMaxLength(1);
}

bool TextField::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Without this, QWidget::event would use Tab and Backtab to move the focus before
        // keyPressEvent ever saw them.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QLineEdit::event(event);
}

void TextField::keyPressEvent(QKeyEvent* event)
{
    bool consumed = false;
    if (KeyDown)
        guarded([&] { consumed = KeyDown(*event); });
    if (!consumed)
        QLineEdit::keyPressEvent(event);
    // A key the field does not use (Tab, Escape, Up...) would otherwise go on
    // to the window, where Tab moves the focus away from the field.
    event->accept();
}

void setWhiteBackground(QWidget* widget)
{
    // Auto-fill makes the widget paint its palette's Window colour, here white.
    widget->setAutoFillBackground(true);
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, Qt::white);
    widget->setPalette(pal);
}

void bringToFront(QWidget* window)
{
    // The minimized flag is cleared first, so the window comes back before it is raised and
    // activated.
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

// --- Labels ----------------------------------------------------------------

void setTextColor(QLabel* label, uint32_t colour)
{
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, rgb(colour));
    label->setPalette(pal);
}

uint32_t textColor(const QLabel* label)
{
    // The alpha byte is dropped, giving the 0xRRGGBB form that setTextColor takes.
    return label->palette().color(QPalette::WindowText).rgb() & 0xFFFFFF;
}

} // namespace platform
