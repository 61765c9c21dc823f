#include "app/shell/main_frame_status_bar.h"

#include "app/shell/remote_view_collection.h"
#include "plotting/widgets/laid_out_text.h"
#include "platform/string_table.h"
#include "platform/user_interaction.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QToolTip>

namespace {
const CStringTableRegistration kStatusBarTexts{{2156, "POS"}, {2157, "LN2"}, {2158, "WTHR"}};

// The indicator identifiers by device kind; they do not ascend with the kinds.
constexpr int kIndicatorIds[3] = {2157, 2156, 2158};

QStringList SplitLabelLines(const std::string& text)
{
    return QString::fromStdString(text).split('\n');
}
} // namespace

// One owner-drawn indicator pane: a sunken frame whose inside the bar paints.
class CDeviceIndicatorPane : public QFrame {
public:
    CDeviceIndicatorPane(CMainFrameStatusBar* bar, int kind, const QString& text)
        : QFrame(bar), m_bar(bar), m_kind(kind), m_text(text)
    {
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        setLineWidth(1);
        setMouseTracking(true);
        const int width = fontMetrics().horizontalAdvance(text) + 12;
        setFixedWidth(width);
        setMinimumHeight(fontMetrics().height() + 4);
    }
    const QString& Text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QFrame::paintEvent(event);
        QPainter painter(this);
        m_bar->DrawItem(m_kind, painter, contentsRect());
    }

private:
    CMainFrameStatusBar* m_bar;
    int m_kind;
    QString m_text;
};

// The message pane. Its text changes several times a frame in a live run, and a new text of a
// label whose height is free lays out the status bar and the main window again; so the pane
// keeps the height the bar gave it while its texts take the same height, and lets it go when a
// text needs another (more lines, rich text) or its font or style changes.
class CMessagePane : public QLabel {
public:
    explicit CMessagePane(QWidget* parent) : QLabel(parent)
    {
        m_height = HeightOf(text());
        FillOwnBackground();
    }

    void SetMessage(const QString& text)
    {
        const SHeight height = HeightOf(text);
        if (height != m_height) Free();
        m_height = height;
        m_whole = text;
        // A text drawn from its kept layout is measured and cut where it is drawn; the label's
        // own paint gets the cut text.
        setText(DrawsKept(text) ? text : FitForLabel(text));
        if (DrawsKept(text)) m_shown = text;
        m_unpainted = true;
    }
    const QString& WholeText() const { return m_whole; }
    // What the pane shows of the text (as last painted, when drawn from a kept layout).
    const QString& ShownText() const { return m_shown; }
    // A text was given since the pane was last painted.
    bool IsUnpainted() const { return m_unpainted; }
    bool IsHeightKept() const { return minimumHeight() == maximumHeight(); }
    // Keeps the height the bar's layout gave the pane once the shown bar has the height it
    // asks for: before, the main window is still to lay it out again.
    void KeepHeight()
    {
        const QWidget* bar = parentWidget();
        if (m_height.rich || IsHeightKept() || !bar || !bar->isVisible() || bar->height() != bar->sizeHint().height())
            return;
        setFixedHeight(height());
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        KeepHeight();
        if (!DrawsKept(m_whole)) {
            const QString shown = FitForLabel(m_whole);
            if (shown != text()) setText(shown);
        }
    }
    void paintEvent(QPaintEvent* event) override
    {
        if (DrawsKept())
            DrawKept(event->rect());
        else
            QLabel::paintEvent(event);
        m_unpainted = false;
    }
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
            Free();
            m_height = HeightOf(text());
        }
        if (event->type() == QEvent::StyleChange) FillOwnBackground();
        QLabel::changeEvent(event);
        // Another style or font may move the text between the kept layout and the label's own
        // paint, or change where it is cut.
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
            const QString shown = DrawsKept(m_whole) ? m_whole : FitForLabel(m_whole);
            if (shown != text()) setText(shown);
        }
    }

private:
    // What a text's height depends on: its number of lines for ASCII text (the font has those
    // glyphs; measuring every message costs more than the rest of showing it), else the height
    // the label measures; rich text is laid out freely.
    struct SHeight {
        bool rich = false;
        bool measured = false;
        int value = 0;
        bool operator==(const SHeight&) const = default;
    };
    SHeight HeightOf(const QString& text) const
    {
        if (Qt::mightBeRichText(text)) return {true, false, 0};
        int lines = 1;
        for (const QChar c : text) {
            if (c.unicode() >= 0x80)
                return {false, true,
                        fontMetrics().boundingRect(QRect(0, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX), int(alignment()), text).height()};
            if (c == u'\n') ++lines;
        }
        return {false, false, lines};
    }
    // The pane paints a few times a frame, mostly texts it showed before: a plain one-line text
    // in the program's usual style is drawn from its kept layout where and as the label draws
    // it (QLabel lays it out at every paint); any other text or style is the label's own.
    bool InUsualStyle() const { return style()->metaObject()->className() == QByteArrayLiteral("QFusionStyle"); }
    bool DrawsKept() const { return DrawsKept(text()); }
    bool DrawsKept(const QString& text) const
    {
        const Qt::TextFormat format = textFormat();
        const bool plain = format == Qt::PlainText || (format == Qt::AutoText && !Qt::mightBeRichText(text));
        if (!plain || !isEnabled() || wordWrap() || buddy() ||
            (textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard)) ||
            text.isRightToLeft() || !InUsualStyle())
            return false;
        return CLaidOutTexts::CanKeep(text, int(alignment()), font());
    }
    // A one-line plain text the label paints itself, cut with an ellipsis when it does not fit
    // (rich text and text of several lines are left as they are); the tip then holds it whole.
    QString FitForLabel(const QString& text)
    {
        QString shown = text;
        if (!Qt::mightBeRichText(text) && !text.contains(u'\n') && fontMetrics().horizontalAdvance(text) > TextRect().width())
            shown = fontMetrics().elidedText(text, Qt::ElideRight, TextRect().width());
        ShowWhole(shown != text);
        m_shown = shown;
        return shown;
    }
    void ShowWhole(bool cut)
    {
        const QString tip = cut ? m_whole : QString();
        if (tip != toolTip()) setToolTip(tip);
    }
    // The label's text rectangle: inside its margin, and half an 'x' in from a frame.
    QRect TextRect()
    {
        QRect rect = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
        const int align = int(QStyle::visualAlignment(Qt::LeftToRight, alignment()));
        int inset = indent();
        if (inset < 0 && frameWidth()) {
            if (m_halfX < 0 || m_halfXFont != font() || m_halfXDpi != logicalDpiX()) {
                m_halfXFont = font();
                m_halfXDpi = logicalDpiX();
                m_halfX = fontMetrics().horizontalAdvance(u'x') / 2;
            }
            inset = m_halfX - margin();
        }
        if (inset > 0) {
            if (align & Qt::AlignLeft) rect.setLeft(rect.left() + inset);
            if (align & Qt::AlignRight) rect.setRight(rect.right() - inset);
            if (align & Qt::AlignTop) rect.setTop(rect.top() + inset);
            if (align & Qt::AlignBottom) rect.setBottom(rect.bottom() - inset);
        }
        return rect;
    }
    void DrawKept(const QRect& painted)
    {
        QPainter painter(this);
        // A new text repaints the inside alone: the frame around it stays as painted.
        if (!contentsRect().contains(painted)) drawFrame(&painter);
        const QRect rect = TextRect();
        const int align = int(QStyle::visualAlignment(Qt::LeftToRight, alignment()));
        QStyleOption option;
        option.initFrom(this);
        painter.setPen(QPen(option.palette.brush(foregroundRole()), painter.pen().widthF()));
        const int flags = align | Qt::TextForceLeftToRight;
        // A text wider than the pane ends with an ellipsis; the tip shows it whole.
        const bool fits = m_texts.FitsWidth(painter, rect, flags, text());
        m_shown = fits ? text() : painter.fontMetrics().elidedText(text(), Qt::ElideRight, rect.width());
        ShowWhole(!fits);
        m_texts.DrawText(painter, rect, flags, m_shown);
    }

    // In the usual style the bar and the window show their plain background under the pane:
    // the pane fills it itself, so that a new text paints the pane alone, not the bar and the
    // window under it as well.
    void FillOwnBackground() { setAutoFillBackground(InUsualStyle()); }

    void Free()
    {
        if (!IsHeightKept()) return;
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
    }

    SHeight m_height;
    QString m_whole;
    QString m_shown;
    bool m_unpainted = false;
    CLaidOutTexts m_texts;
    // Half an 'x' of the font (measured again when the font or the resolution changes).
    QFont m_halfXFont;
    int m_halfXDpi = 0;
    int m_halfX = -1;
};

// The prompt pane: a menu prompt or a grey item's reason may be longer than the bar has room for.
// The pane asks for no width of its own (a long text must not widen the main window): what does
// not fit is cut with an ellipsis, and the whole text is the pane's tip.
class CPromptPane : public QLabel {
public:
    explicit CPromptPane(QWidget* parent) : QLabel(parent) {}

    void SetWholeText(const QString& text)
    {
        m_whole = text;
        Fit();
    }
    const QString& WholeText() const { return m_whole; }

    QSize minimumSizeHint() const override { return QSize(0, QLabel::minimumSizeHint().height()); }
    QSize sizeHint() const override { return QSize(0, QLabel::sizeHint().height()); }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        Fit();
    }
    void changeEvent(QEvent* event) override
    {
        QLabel::changeEvent(event);
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) Fit();
    }

private:
    void Fit()
    {
        const int room = std::max(0, contentsRect().width() - 2 * std::max(0, margin()) - fontMetrics().horizontalAdvance(u'x'));
        // One line: a prompt with a line break shows its first line, the tip the rest.
        const QString line = m_whole.section(u'\n', 0, 0);
        const QString shown = fontMetrics().horizontalAdvance(line) <= room ? line
                                                                            : fontMetrics().elidedText(line, Qt::ElideRight, room);
        if (shown != text()) setText(shown);
        const QString tip = shown == m_whole ? QString() : m_whole;
        if (tip != toolTip()) setToolTip(tip);
    }

    QString m_whole;
};

CMainFrameStatusBar::CMainFrameStatusBar(QWidget* parent) : QStatusBar(parent)
{
    setObjectName("StatusBar");
    setSizeGripEnabled(false);
}

CMainFrameStatusBar::~CMainFrameStatusBar() { CloseTip(); }

bool CMainFrameStatusBar::Create(QWidget* parent, IStatusBarMachineSource* source)
{
    if (!parent || !source) return false;
    m_source = source;
    m_promptPane = new CPromptPane(this);
    m_promptPane->setObjectName("PromptPane");
    m_promptPane->setTextFormat(Qt::PlainText);
    m_promptPane->SetWholeText(tr("Ready"));
    addWidget(m_promptPane, 1);
    m_messagePane = new CMessagePane(this);
    m_messagePane->setObjectName("MessagePane");
    m_messagePane->setFrameShape(QFrame::Panel);
    m_messagePane->setFrameShadow(QFrame::Sunken);
    addWidget(m_messagePane, 0);
    SetMessagePaneWidth(static_cast<int>(parent->width() / 2.5));
    for (int kind = 0; kind < 3; ++kind) {
        const QString text = QString::fromStdString(LoadStringResource(kIndicatorIds[kind]));
        m_indicators[kind] = new CDeviceIndicatorPane(this, kind, text);
        m_indicators[kind]->setObjectName(text + "Pane");
        m_indicators[kind]->installEventFilter(this);
        addPermanentWidget(m_indicators[kind]);
    }
    setMouseTracking(true);
    return true;
}

int CMainFrameStatusBar::GetIndicatorId(int kind)
{
    if (kind < 0 || kind > 2) {
        ShowMessage("Internal application error, Unknown device kind.");
        return kIndicatorIds[0];
    }
    return kIndicatorIds[kind];
}

int CMainFrameStatusBar::GetDeviceKind(int indicatorId)
{
    for (int kind = 0; kind < 3; ++kind)
        if (kIndicatorIds[kind] == indicatorId) return kind;
    ShowMessage("Internal application error, Unknown status bar indicator.");
    return 0;
}

const CDevice* CMainFrameStatusBar::CurrentDevice(int kind) const
{
    return m_source ? &m_source->GetCurrentMachineState().GetDevice(static_cast<DeviceKind>(kind)) : nullptr;
}

bool CMainFrameStatusBar::IsDeviceIndicatorShown(int kind) const
{
    if (!m_source) return false;
    const CRemoteViewCollection& stations = m_source->GetRemoteViewCollection();
    if (stations.GetAttachedCount() < 2) return CurrentDevice(kind)->IsConnected();
    for (const auto& station : stations.Entries())
        if (station->attached && station->hardwareState.GetDevice(static_cast<DeviceKind>(kind)).IsConnected()) return true;
    return false;
}

QRgb CMainFrameStatusBar::GetDeviceIndicatorColor(int kind) const
{
    if (!m_source) return kDeviceLightGrey;
    const CRemoteViewCollection& stations = m_source->GetRemoteViewCollection();
    if (stations.GetAttachedCount() < 2) return CurrentDevice(kind)->GetIndicatorColor();
    QRgb result = kDeviceLightGrey;
    for (const auto& station : stations.Entries()) {
        if (!station->attached) continue;
        const CDevice& device = station->hardwareState.GetDevice(static_cast<DeviceKind>(kind));
        if (!device.IsConnected()) continue;
        const QRgb color = device.GetIndicatorColor();
        if (result == kDeviceRed) continue;
        if (color == kDeviceRed) result = kDeviceRed;
        else if (result == kDeviceYellow) continue;
        else result = color;
    }
    return result;
}

void CMainFrameStatusBar::RefreshDeviceIndicator(int kind)
{
    if (kind < 0 || kind > 2 || !IsDeviceIndicatorShown(kind)) return;
    if (GetDeviceIndicatorColor(kind) == m_drawnColors[kind]) return;
    ++m_repaintRequests;
    update();
    for (auto* pane : m_indicators)
        if (pane) pane->update();
}

void CMainFrameStatusBar::DrawItem(int kind, QPainter& painter, const QRect& rect)
{
    if (!IsDeviceIndicatorShown(kind)) return; // blank, on the bar's own background
    const QRgb color = GetDeviceIndicatorColor(kind);
    m_drawnColors[kind] = color;
    painter.save();
    painter.setClipRect(rect);
    const QRect inner = rect.adjusted(1, 1, -1, -1);
    painter.fillRect(inner, QColor(color));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(inner, Qt::AlignCenter | Qt::TextSingleLine, m_indicators[kind]->Text());
    painter.restore();
}

void CMainFrameStatusBar::SetPromptText(const QString& text)
{
    if (m_promptPane) m_promptPane->SetWholeText(text.isEmpty() ? tr("Ready") : text);
}

QString CMainFrameStatusBar::PromptText() const { return m_promptPane ? m_promptPane->WholeText() : QString(); }

QString CMainFrameStatusBar::ShownPromptText() const { return m_promptPane ? m_promptPane->text() : QString(); }

QString CMainFrameStatusBar::PromptTip() const { return m_promptPane ? m_promptPane->toolTip() : QString(); }

void CMainFrameStatusBar::SetMessageText(const QString& text)
{
    if (!m_messagePane) return;
    // An outcome held keeps the pane: the routine text shows once the hold ends.
    if (IsOutcomeHeld()) {
        m_afterOutcome = text;
        return;
    }
    PutMessage(text);
}

void CMainFrameStatusBar::SetOutcomeText(const QString& text)
{
    if (!m_messagePane) return;
    if (!m_outcomeTimer) {
        m_outcomeTimer = new QTimer(this);
        m_outcomeTimer->setSingleShot(true);
        connect(m_outcomeTimer, &QTimer::timeout, this, [this] { EndOutcomeHold(); });
    }
    m_afterOutcome.reset();
    PutMessage(text);
    m_outcomeTimer->start(m_outcomeHold);
}

bool CMainFrameStatusBar::IsOutcomeHeld() const { return m_outcomeTimer && m_outcomeTimer->isActive(); }

void CMainFrameStatusBar::EndOutcomeHold()
{
    if (const std::optional<QString> next = std::exchange(m_afterOutcome, std::nullopt)) PutMessage(*next);
}

void CMainFrameStatusBar::PutMessage(const QString& text)
{
    // The text shown (or waiting for its paint) again changes nothing: it is neither measured,
    // set nor painted again; one still unpainted is painted at once as a new one would be.
    if (text != m_messagePane->WholeText())
        m_messagePane->SetMessage(text);
    else if (!m_messagePane->IsUnpainted())
        return;
    // A synchronous repaint also paints every other dirty widget of the window.
    if (m_messagePane->isVisible() && m_messagePace.IsDue()) {
        m_messagePane->repaint();
        m_messagePace.Done();
    }
}

QString CMainFrameStatusBar::MessageText() const { return m_messagePane ? m_messagePane->WholeText() : QString(); }

QString CMainFrameStatusBar::ShownMessageText() const { return m_messagePane ? m_messagePane->ShownText() : QString(); }

QString CMainFrameStatusBar::MessageTip() const { return m_messagePane ? m_messagePane->toolTip() : QString(); }

void CMainFrameStatusBar::SetMessagePaneWidth(int width)
{
    if (m_messagePane) m_messagePane->setFixedWidth(std::max(0, width));
}

int CMainFrameStatusBar::MessagePaneWidth() const { return m_messagePane ? m_messagePane->width() : 0; }

bool CMainFrameStatusBar::IsMessagePaneHeightKept() const { return m_messagePane && m_messagePane->IsHeightKept(); }

QRect CMainFrameStatusBar::IndicatorRect(int kind) const
{
    if (kind < 0 || kind > 2 || !m_indicators[kind]) return {};
    return m_indicators[kind]->geometry();
}

QString CMainFrameStatusBar::IndicatorText(int kind) const
{
    return kind >= 0 && kind <= 2 && m_indicators[kind] ? m_indicators[kind]->Text() : QString();
}

QString CMainFrameStatusBar::BuildTipText(int kind) const
{
    // The attached stations while two or more are followed, else the current machine.
    std::vector<SMachineHardwareState> attached;
    for (const auto& station : m_source->GetRemoteViewCollection().Entries())
        if (station->attached) attached.push_back({station->computerName, &station->hardwareState});
    std::string labels, values;
    GetHardwareStatusText(kind, false, nullptr, m_source->GetCurrentMachineState(), attached, labels, values);
    const QStringList labelLines = SplitLabelLines(labels), valueLines = SplitLabelLines(values);
    QString html = "<table cellspacing=0 cellpadding=0>";
    for (int i = 0; i < std::max(labelLines.size(), valueLines.size()); ++i)
        html += "<tr><td style='white-space:pre'>" + labelLines.value(i).toHtmlEscaped() +
                "</td><td style='white-space:pre'>" + valueLines.value(i).toHtmlEscaped() + "</td></tr>";
    return html + "</table>";
}

void CMainFrameStatusBar::HandleMouseMove(const QPoint& barPoint)
{
    if (!window()->isActiveWindow()) {
        CloseTip();
        return;
    }
    if (m_bCapturing) {
        if (!m_tipRect.contains(barPoint)) CloseTip();
        return;
    }
    for (int kind = 0; kind < 3; ++kind) {
        const QRect rect = IndicatorRect(kind);
        if (!rect.contains(barPoint) || !IsDeviceIndicatorShown(kind)) continue;
        m_tipRect = rect;
        m_tipText = BuildTipText(kind);
        m_bCapturing = true;
        QPoint at = mapToGlobal(rect.topLeft()) + QPoint(10, 5);
        at.setY(std::max(0, at.y()));
        QToolTip::showText(at, m_tipText, this, rect, 3600 * 1000);
        return;
    }
}

void CMainFrameStatusBar::CloseTip()
{
    if (!m_bCapturing) return;
    m_bCapturing = false;
    m_tipText.clear();
    QToolTip::hideText();
}

bool CMainFrameStatusBar::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && event->type() == QEvent::MouseMove) {
        HandleMouseMove(widget->mapTo(this, static_cast<QMouseEvent*>(event)->position().toPoint()));
        return true; // handled here; the bar must not see the same move again
    } else if (event->type() == QEvent::Leave && m_bCapturing) {
        const QPoint cursor = mapFromGlobal(QCursor::pos());
        if (!m_tipRect.contains(cursor)) CloseTip();
    } else if (event->type() == QEvent::ToolTip) {
        return true; // the bar shows its own tips
    }
    return QStatusBar::eventFilter(watched, event);
}

bool CMainFrameStatusBar::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::LayoutRequest: {
        // The layout has placed the panes by now (it sees the event first).
        const bool handled = QStatusBar::event(event);
        if (m_messagePane) m_messagePane->KeepHeight();
        return handled;
    }
    case QEvent::MouseMove:
        HandleMouseMove(static_cast<QMouseEvent*>(event)->position().toPoint());
        break;
    case QEvent::WindowDeactivate:
    case QEvent::Hide:
        CloseTip();
        break;
    case QEvent::Leave:
        if (m_bCapturing && !m_tipRect.contains(mapFromGlobal(QCursor::pos()))) CloseTip();
        break;
    default:
        break;
    }
    return QStatusBar::event(event);
}
