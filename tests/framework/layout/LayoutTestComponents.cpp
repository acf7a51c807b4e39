/*
 * Gives the test components behaviour that tests can observe. Each Loaded override logs to
 * g_loadedLog when that is set, bumps a counter and then runs the base version. Items keep their
 * own parent and child links apart from ownership, while the form works out its children from what
 * it owns.
 */
#include "tests/framework/layout/LayoutTestComponents.h"
#include "framework/core/ClassRegistry.h"
#include "framework/core/Stream.h"

QStringList *g_loadedLog = nullptr;

namespace {

void logLoaded(TComponent *c)
{
    // A component without an owner reports its own count, so a form F owning three components logs
    // "F:3", and an owned A logs "A:3".
    if (g_loadedLog)
        g_loadedLog->append(QStringLiteral("%1:%2").arg(c->Name()).arg(
            c->Owner() ? c->Owner()->ComponentCount() : c->ComponentCount()));
}

} // namespace

void TTestClip::DefineProperties(TFiler *filer)
{
    filer->DefineBinaryProperty(
        "Data",
        [this](TStream *s) {
            m_data.resize(qsizetype(s->Size()));
            s->ReadBuffer(m_data.data(), m_data.size());
            ++m_reads;
        },
        [this](TStream *s) { s->WriteBuffer(m_data.constData(), m_data.size()); }, true);
}

TTestItem::TTestItem(TComponent *owner) : TComponent(owner)
{
    registerEvent("OnClick", &OnClick);
}

void TTestItem::setCaption(const QString &c)
{
    m_caption = c;
    // Snapshot of the state flags during this write, for later inspection.
    m_stateWhenCaptionSet = ComponentState();
}

void TTestItem::SetParentComponent(TComponent *parent)
{
    m_parent = parent;
    // A form parent gets no list entry; its GetChildren finds the child through
    // GetParentComponent.
    if (auto *item = dynamic_cast<TTestItem *>(parent))
        item->m_children.append(this);
}

void TTestItem::GetChildren(const std::function<void(TComponent *)> &proc, TComponent *)
{
    for (TComponent *c : std::as_const(m_children))
        proc(c);
}

void TTestItem::Loaded()
{
    logLoaded(this);
    ++m_loadedCalls;
    TComponent::Loaded();
}

TTestTimer::TTestTimer(TComponent *owner) : TComponent(owner)
{
    registerEvent("OnTimer", &OnTimer);
}

void TTestTimer::Loaded()
{
    logLoaded(this);
    ++m_loadedCalls;
    TComponent::Loaded();
}

TTestForm::TTestForm(TComponent *owner) : TComponent(owner)
{
    registerEvent("OnCreate", &OnCreate);
}

void TTestForm::GetChildren(const std::function<void(TComponent *)> &proc, TComponent *)
{
    for (int i = 0; i < ComponentCount(); ++i) {
        TComponent *c = Components(i);
        // Skips components nested in an item, which that item's own GetChildren reports.
        if (!c->HasParent() || c->GetParentComponent() == this)
            proc(c);
    }
}

void TTestForm::Loaded()
{
    logLoaded(this);
    ++m_loadedCalls;
    TComponent::Loaded();
}

void registerLayoutTestClasses()
{
    RegisterClasses<TTestForm, TTestItem, TTestTimer>();
}
