/*
 * Play and stop requests all pass through record(), which logs them, updates the playing state and
 * then tells the observer. One mutex guards all the state, so tests may read it while other
 * threads play.
 */
#include "platform/testing/RecordingSoundOutput.h"

bool RecordingSoundOutput::record(Call call)
{
    // The observer is copied under the lock but run after its release, so it can call calls() or
    // isPlaying() without deadlock. The result is fixed beforehand: setResult() from the observer
    // affects only later calls.
    std::function<void(const Call &)> observer;
    bool result;
    {
        std::lock_guard lock(m_mutex);
        m_calls.push_back(call);
        // Any call ends a sound that plays in the background.
        m_asyncPlaying = call.kind == Kind::PlayAsync && m_result;
        observer = m_observer;
        result = m_result;
    }
    if (observer)
        observer(call);
    return result;
}

bool RecordingSoundOutput::playSync(std::span<const std::byte> image)
{
    return record({Kind::PlaySync, image.data(), image.size(), false});
}

bool RecordingSoundOutput::playAsync(std::span<const std::byte> image, bool loop)
{
    return record({Kind::PlayAsync, image.data(), image.size(), loop});
}

void RecordingSoundOutput::stop()
{
    record({Kind::Stop, nullptr, 0, false});
}

bool RecordingSoundOutput::isPlaying() const
{
    std::lock_guard lock(m_mutex);
    return m_asyncPlaying;
}

void RecordingSoundOutput::warmUp()
{
    std::lock_guard lock(m_mutex);
    // Warm-ups are only counted; they reach neither the call list nor the observer.
    ++m_warmUps;
}

std::vector<RecordingSoundOutput::Call> RecordingSoundOutput::calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

void RecordingSoundOutput::clear()
{
    std::lock_guard lock(m_mutex);
    // The set result, the observer and the playing state survive a clear.
    m_calls.clear();
    m_warmUps = 0;
}

int RecordingSoundOutput::warmUps() const
{
    std::lock_guard lock(m_mutex);
    return m_warmUps;
}

void RecordingSoundOutput::setResult(bool result)
{
    std::lock_guard lock(m_mutex);
    m_result = result;
}

void RecordingSoundOutput::setObserver(std::function<void(const Call &)> observer)
{
    std::lock_guard lock(m_mutex);
    m_observer = std::move(observer);
}
