/*
 * Plays tweens and callbacks from one list of timed entries that is itself a tween. The Sequence
 * methods place entries and lengthen the timeline; the core sorts the entries when it starts and,
 * for each position it is given, moves the children to their own local time. Children are driven
 * directly through Begin, GotoElapsed and GotoEnd, not through Step, so their delay is folded into
 * the entry's start. Entries must be placed before the start, since playback walks the list while
 * callbacks run.
 */
#include "platform/tween/Sequence.h"

#include "platform/engine/Log.h"
#include "platform/tween/TweenSystem.h"

#include <algorithm>
#include <vector>

namespace tween {
namespace {

class SequenceCore final : public detail::TweenCore {
public:
    SequenceCore() { ease = Ease::Linear; }

    // Start of the last placed tween before its delay is added, which is where Join puts the next
    // one.
    double lastStart = 0.0;

    bool Place(double start, const std::shared_ptr<detail::TweenCore>& tween) {
        if (started) {
            engine::Log::Warning("A tween cannot be added to a sequence that has already started.");
            return false;
        }
        if (!tween || tween.get() == this || tween->nested || tween->started || !tween->IsActive()) {
            engine::Log::Warning("Only a tween that has not started and is in no other sequence can be added to one.");
            return false;
        }
        tween->nested = true;
        // An endless loop has no end on a timeline: it plays once there.
        if (tween->Endless()) tween->loops = 1;
        lastStart = start;
        // On a 2 s timeline, an appended 1 s tween with a 0.5 s delay starts at 2.5 and ends at
        // 3.5, while lastStart is 2.
        double at = start + tween->delay;
        _entries.push_back({at, tween, {}});
        Extend(at + tween->TotalDuration());
        return true;
    }

    void PlaceCallback(double at, std::function<void()> callback) {
        if (started) {
            engine::Log::Warning("A callback cannot be added to a sequence that has already started.");
            return;
        }
        _entries.push_back({at, nullptr, std::move(callback)});
        Extend(at);
    }

    void Extend(double end) {
        if (end > duration) duration = static_cast<float>(end);
    }

protected:
    void Capture() override {
        // Earlier entries first, so a later tween of the same property wins where they overlap.
        std::stable_sort(_entries.begin(), _entries.end(),
                         [](const Entry& a, const Entry& b) { return a.start < b.start; });
    }

    void OnLoopBegins() override {
        bool backwards = PlayingBackwards();
        for (auto& e : _entries) {
            e.fired = backwards;  // callbacks run on forward passes only
            if (!backwards) {
                e.state = State::Waiting;
                // Clearing the flag lets the child's onComplete run again on a later forward pass.
                if (e.tween) e.tween->completed = false;
            }
        }
    }

    void ApplyPosition(double position) override {
        double p = position;
        if (duration > 0.0f) p = Evaluate(ease, static_cast<float>(position / duration)) * duration;
        for (auto& e : _entries) {
            // A callback or a child may have killed the sequence during the previous entry.
            if (!IsActive()) return;
            if (!e.tween) {
                if (!e.fired && p >= e.start) {
                    // Set before the call, so a callback that moves the sequence itself, for
                    // instance by completing it, is not run twice.
                    e.fired = true;
                    if (e.callback) e.callback();
                }
                continue;
            }
            auto& child = *e.tween;
            if (child.killed) continue;
            if (!child.TargetAlive()) {
                child.killed = true;
                continue;
            }
            double local = p - e.start;
            if (local < 0.0) {
                // On a backward pass the time has moved before this child, so it is put back at
                // its start once.
                if (e.state != State::Waiting && child.started) child.GotoElapsed(0.0);
                e.state = State::Waiting;
                continue;
            }
            if (!child.started) {
                // Begins only when the timeline arrives here, so the child reads its start value
                // after earlier entries may have changed it.
                child.Begin();
                if (child.killed || !IsActive()) continue;
            }
            // A long frame can jump over a whole child: from 1.9 to 3.4, a 1 s child at 2 begins,
            // goes to its end and completes in this one call.
            if (local >= child.TotalDuration()) {
                if (e.state == State::Done) continue;
                e.state = State::Done;
                child.GotoEnd();
                if (child.onUpdate && !child.killed) child.onUpdate();
                if (!child.killed && !child.completed) {
                    child.completed = true;
                    if (child.onComplete) child.onComplete();
                }
            } else {
                e.state = State::Running;
                child.GotoElapsed(local);
                if (child.onUpdate && !child.killed) child.onUpdate();
            }
        }
    }

private:
    enum class State { Waiting, Running, Done };
    struct Entry {
        double start;
        std::shared_ptr<detail::TweenCore> tween;  // null for a callback
        std::function<void()> callback;
        bool fired = false;
        State state = State::Waiting;
    };
    std::vector<Entry> _entries;
};

SequenceCore* AsSequence(const std::shared_ptr<detail::TweenCore>& core) {
    // The cast is unchecked: it relies on the Sequence constructor having made a SequenceCore.
    return static_cast<SequenceCore*>(core.get());
}

} // namespace

Sequence::Sequence() : Tween(std::make_shared<SequenceCore>()) { TweenSystem::Get().Add(_core); }

Sequence& Sequence::Append(const Tween& tween) {
    AsSequence(_core)->Place(_core->duration, tween.Core());
    return *this;
}

Sequence& Sequence::Join(const Tween& tween) {
    auto* s = AsSequence(_core);
    s->Place(s->lastStart, tween.Core());
    return *this;
}

Sequence& Sequence::Insert(float seconds, const Tween& tween) {
    AsSequence(_core)->Place(seconds > 0.0f ? seconds : 0.0f, tween.Core());
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    // Leaves lastStart alone, so a Join after an interval still lines up with the tween before the
    // wait.
    if (seconds > 0.0f) AsSequence(_core)->Extend(static_cast<double>(_core->duration) + seconds);
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    AsSequence(_core)->PlaceCallback(_core->duration, std::move(callback));
    return *this;
}

Sequence& Sequence::InsertCallback(float seconds, std::function<void()> callback) {
    AsSequence(_core)->PlaceCallback(seconds > 0.0f ? seconds : 0.0f, std::move(callback));
    return *this;
}

} // namespace tween
