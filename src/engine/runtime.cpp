/*
 * Advances the game one frame at a time: step moves the clocks, then runs input hooks, queued
 * starts, fixed steps, updates, scheduled calls, waiting routines, delayed destroys, two more hook
 * phases, late updates and end-of-frame routines. The passes hold raw pointers and list indices,
 * so destroying something during a frame marks it dead, and sweep frees the memory once the passes
 * are over. A component is woken, enabled and then started from a queue before its updates run.
 * Exceptions thrown by updates, hooks, scheduled calls and routines are logged, and the frame goes
 * on.
 */
#include "engine/runtime.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include "engine/log.hpp"
#include "engine/prefs.hpp"

namespace engine {

namespace detail {

// One scheduled call, living in a slot of invocations_ that is used again after the call has ended
// or been cancelled.
struct Invocation {
    Component* owner = nullptr;
    std::string name;
    // A point on the scaled game clock, so a time scale of 0 holds the call back.
    double due = 0.0;
    double period = 0.0;  // 0 for a single call
    std::function<void()> fn;
    // Set when the call must not run again. The slot stays taken (in_use) until
    // release_finished_invocations hands it back, so code still holding a reference to it is not
    // surprised by a new call.
    bool done = false;
    // Calls due in one frame run in the order they were scheduled.
    std::uint64_t seq = 0;
    // Counts the uses of the slot, so that a heap entry of an earlier use is told apart.
    std::uint32_t generation = 0;
    bool in_use = false;
};

// What holds a routine. The two kinds of seconds compare wake with their own clock, end_of_frame
// is looked at in the late pass alone, and child is a passing state that resume_task turns back to
// none before it runs the awaited routine.
enum class WaitKind { none, seconds, unscaled_seconds, next_frame, end_of_frame, condition, child };

// One started routine together with the routines it awaits. Its address is stored in the promise
// of each coroutine on the stack, so it lives behind a unique_ptr and cannot be copied; a copy
// would also destroy the handles twice.
struct RoutineTask {
    Component* owner = nullptr;
    RoutineId id = 0;
    std::string name;
    // The running coroutine is the last one; the ones below wait for it to end.
    std::vector<Routine::handle_type> stack;
    WaitKind wait = WaitKind::none;
    // Measured on the scaled or the unscaled clock, depending on wait.
    double wake = 0.0;
    // The frame in which the wait began, which must be past before the routine goes on. For an
    // end-of-frame wait it is the first frame whose late pass may resume it.
    std::int64_t frame = 0;
    std::function<bool()> condition;
    // Only a request: the coroutine frames stay until the task is erased, so a routine may stop
    // itself and still run on to its next wait.
    bool stopped = false;
    bool finished = false;
    // True while a coroutine of this task is executing. Destroying a coroutine that is not
    // suspended is undefined behaviour, so the clean-up after run_routines leaves such a task in
    // place.
    bool running = false;

    RoutineTask() = default;
    RoutineTask(const RoutineTask&) = delete;
    RoutineTask& operator=(const RoutineTask&) = delete;
    ~RoutineTask() {
        // Innermost first: an awaited coroutine may hold references to locals of the one that
        // awaits it, so it has to go before that frame does.
        for (auto it = stack.rbegin(); it != stack.rend(); ++it)
            it->destroy();
    }
};

// A destroy waiting for its time. Runtime::destroy fills in one of the two refs, depending on
// whether an object or a component was given, and leaves the other empty.
struct DelayedDestroy {
    Ref<Object> object;
    Ref<Component> component;
    double due = 0.0;
};

namespace {
// Turns NaN and negative waits into 0. A NaN wake time would compare false for ever, and the
// routine would never go on.
double wait_seconds(float s) {
    if (std::isnan(s) || s < 0.0f)
        return 0.0;
    return static_cast<double>(s);
}
}  // namespace

void set_wait(RoutineTask& task, const WaitSeconds& w) noexcept {
    task.wait = w.unscaled ? WaitKind::unscaled_seconds : WaitKind::seconds;
    // Remembering the frame makes even seconds(0) wait: begun in frame 10, it resumes in frame 11
    // at the earliest.
    task.frame = time().frame_count();
    const double now = w.unscaled ? time().unscaled_time_as_double() : time().time_as_double();
    task.wake = now + wait_seconds(w.seconds);
}

void set_wait(RoutineTask& task, const WaitNextFrame&) noexcept {
    task.wait = WaitKind::next_frame;
    task.frame = time().frame_count();
}

// Begun in an update of frame 10, this wait ends in the late pass of frame 10; begun in that late
// pass itself, it ends in the one of frame 11. Without the added 1, a start_routine call in the
// pass could leave a wait that looks due at once.
void set_wait(RoutineTask& task, const WaitEndOfFrame&) noexcept {
    task.wait = WaitKind::end_of_frame;
    // A wait begun inside the end-of-frame pass belongs to the next frame's pass.
    task.frame = time().frame_count() + (runtime().in_end_of_frame_pass() ? 1 : 0);
}

void set_wait(RoutineTask& task, WaitCondition&& w) noexcept {
    task.wait = WaitKind::condition;
    task.frame = time().frame_count();
    task.condition = std::move(w.done);
}

// Puts the child on top of the awaiting coroutine; resume_task sees WaitKind::child and runs it
// straight away.
void set_wait(RoutineTask& task, Routine&& child) noexcept {
    // An empty Routine has nothing to run, so awaiting one costs a single frame.
    if (!child.valid()) {
        set_wait(task, WaitNextFrame{});
        return;
    }
    // Releasing the handle leaves the awaiter's Routine empty, so from here on the task alone
    // destroys the coroutine.
    auto h = child.release();
    // The child's own co_await expressions reach the task through its promise, so this must be set
    // before the child is first resumed.
    h.promise().task = &task;
    task.stack.push_back(h);
    task.wait = WaitKind::child;
}

}  // namespace detail

using detail::WaitKind;

namespace {

// Delays arrive as floats and frame times add up in double; a call due within this margin
// counts as due, so that 3 frames of 0.1 s reach a delay of 0.3 s.
constexpr double time_margin = 1e-5;

// How many entries ahead a pass over scattered components asks for one's memory.
constexpr std::size_t kPrefetchAhead = 16;
// How many turns ahead a component that reads ahead is asked to (its own memory was asked
// for kPrefetchAhead turns ahead, so it has mostly arrived by then).
constexpr std::size_t kReadAheadTurns = 8;
// A pass list's byte: runs (bit 0), and asks to read ahead (bit 1).
constexpr std::uint8_t kRuns = 1;
constexpr std::uint8_t kRunsReadingAhead = 2;

// Gives the text of a caught exception, or a fixed text for one that does not derive from
// std::exception.
const char* what_of(std::exception_ptr e) noexcept {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        // The text is copied because the exception may be gone before the caller reads it. The
        // next call on the same thread overwrites it, so the pointer is meant for use at once.
        thread_local std::string text;
        text = ex.what();
        return text.c_str();
    } catch (...) {
    }
    return "unknown exception";
}

}  // namespace

// Runs a callback of a component and stops whatever it throws here, so that one failing component
// does not keep the others from their turn. State that has to hold after a failure must be set
// before the call.
template <class Fn>
void Runtime::guarded(Component& c, const char* what, Fn&& fn) {
    try {
        fn();
    } catch (...) {
        log_error(fmt::format("exception in {} of {}: {}", what, c.owner_->name(),
                              what_of(std::current_exception())));
    }
}

Runtime::Runtime()
    : active_scene_(new Scene("", -1)), persistent_scene_(new Scene("DontDestroyOnLoad", -1)) {}

Runtime::~Runtime() {
    free_everything();
}

Runtime& runtime() {
    // Never destroyed: components may still be alive while other statics go away at exit.
    static Runtime* instance = new Runtime();
    return *instance;
}

// ---------------------------------------------------------------------------------------
// The frame

void Runtime::step(float dt) {
    // A nested frame would walk, and in its sweep shrink, the lists that the outer frame is still
    // going through.
    if (in_step_) {
        log_error("Runtime::step called from inside a frame; ignored");
        return;
    }
    // A NaN, infinite or negative step becomes an empty frame: the passes still run, but the
    // clocks stand still.
    if (!std::isfinite(dt) || dt < 0.0f)
        dt = 0.0f;
    Time& t = time();
    in_step_ = true;
    // Counted before any pass runs, since routine waits compare their stored frame with this
    // number.
    ++t.frame_count_;
    t.unscaled_delta_ = dt;
    // With a dt of 0.1 and a time scale of 0.5, the scaled clock moves by 0.05 and the unscaled
    // one by 0.1.
    t.delta_ = static_cast<double>(dt * t.time_scale_);
    t.time_ += t.delta_;
    t.unscaled_time_ += dt;
    // A manual clock follows the unscaled step, so it keeps moving while the time scale is 0.
    if (wall_clock().is_manual())
        wall_clock().advance_seconds(dt);

    const float scaled_dt = static_cast<float>(t.delta_);
    run_hooks(FramePhase::input, scaled_dt);
    // Before the updates, so that a component started here gets its first update in the same
    // frame.
    run_start_pass();
    run_fixed_steps();
    run_update_list(update_list_, detail::calls_update);
    run_invocations();
    run_routines(false);
    // After calls and routines, so that something they still use this frame is not taken away
    // before their turn.
    run_delayed_destroys();
    run_hooks(FramePhase::navigation, scaled_dt);
    run_hooks(FramePhase::animation, scaled_dt);
    run_update_list(late_list_, detail::calls_late_update);
    // set_wait reads this flag to tell a wait begun inside the late pass from one begun earlier in
    // the frame.
    in_end_of_frame_ = true;
    run_routines(true);
    in_end_of_frame_ = false;
    // Memory is freed here, when no pass of this frame is holding a pointer or an index any
    // longer.
    sweep();
    apply_pending_scene_change();
    in_step_ = false;
}

void Runtime::run_start_pass() {
    // Components enabled by a start() are started in the same pass.
    for (std::size_t i = 0; i < start_queue_.size(); ++i) {
        Component* c = start_queue_[i];
        // Cleared even if the component is skipped below: one disabled before its start can then
        // be queued again when it is next enabled.
        c->start_queued_ = false;
        if (c->started_ || !c->live_enabled_)
            continue;
        // Set before the callback, so that start() runs once even if it throws or disables and
        // enables its own component. The refresh after it lets the pass lists run the component
        // from now on.
        c->started_ = true;
        refresh_runs(*c);
        guarded(*c, "start", [c] { c->start(); });
    }
    start_queue_.clear();
}

// Turns the frame's scaled time into whole steps of fixed length and keeps the rest. With a step
// of 0.02 and a frame of 0.05, the accumulator goes from 0.05 to 0.03 to 0.01: two steps run and
// 0.01 carries over.
void Runtime::run_fixed_steps() {
    Time& t = time();
    const double step = t.fixed_delta_;
    fixed_accumulator_ += t.delta_;
    // A small tolerance, so that a frame of exactly one fixed step runs it.
    while (fixed_accumulator_ + step * 1e-6 >= step) {
        fixed_accumulator_ -= step;
        t.fixed_time_ += step;
        t.in_fixed_step_ = true;
        run_update_list(fixed_list_, detail::calls_fixed_update);
        t.in_fixed_step_ = false;
    }
    // The tolerance lets a step run slightly early, which can leave a tiny negative rest. Dropping
    // it keeps that error from building up.
    if (fixed_accumulator_ < 0.0)
        fixed_accumulator_ = 0.0;
}

void Runtime::run_update_list(PassList& list, std::uint8_t kind) {
    // Components added during the pass are appended and wait for the next frame; dead ones
    // are only removed by the sweep, so indices stay valid. A component's byte changes the
    // moment it is enabled, disabled or started, so it reads as its state at its turn.
    const std::size_t n = list.items.size();
    // The callback comes in as its own lambda type, so each kind gets a loop of its own and the
    // choice of kind is made once per pass, not once per component.
    auto run = [&](auto call, const char* what) {
        for (std::size_t i = 0; i < n; ++i) {
            if (list.runs[i] == 0)
                continue;
            // The components lie scattered over the heap: ask a few turns ahead for the
            // memory of one that will run.
            if (const std::size_t ahead = i + kPrefetchAhead; ahead < n && list.runs[ahead] != 0) {
                // One that reads ahead reads its own fields then: ask for the first few.
                prefetch_span(list.items[ahead],
                              (list.runs[ahead] & kRunsReadingAhead) != 0 ? 256 : 64);
            }
            if (const std::size_t soon = i + kReadAheadTurns;
                soon < n && (list.runs[soon] & kRunsReadingAhead) != 0)
                list.items[soon]->read_ahead();
            Component* c = list.items[i];
            if (!c->live_enabled_ || !c->started_)
                continue;
            // Caught inside the loop, so that a throwing component loses its own turn and those
            // behind it still run.
            try {
                call(c);
            } catch (...) {
                log_error(fmt::format("exception in {} of {}: {}", what, c->owner_->name(),
                                      what_of(std::current_exception())));
            }
        }
    };
    switch (kind) {
        case detail::calls_update:
            run([](Component* c) { c->update(); }, "update");
            break;
        case detail::calls_fixed_update:
            run([](Component* c) { c->fixed_update(); }, "fixed_update");
            break;
        default:
            run([](Component* c) { c->late_update(); }, "late_update");
            break;
    }
}

// Works out the byte that run_update_list reads and writes it to the lists the component is in. It
// has to be called whenever live_enabled_ or started_ changes. The result is 0 for a component
// that must not run, 1 for one that runs and 3 for one that also reads ahead.
void Runtime::refresh_runs(const Component& c) {
    const std::uint8_t runs =
        !(c.live_enabled_ && c.started_)
            ? 0
            : static_cast<std::uint8_t>(
                  kRuns | ((c.callbacks_ & detail::reads_ahead) != 0 ? kRunsReadingAhead : 0));
    // A component of lists already dropped (a reset) is in none of them any more.
    const auto mark = [&](PassList& list, int pass) {
        const std::uint32_t slot = c.pass_slot_[pass];
        if (slot < list.items.size() && list.items[slot] == &c)
            list.runs[slot] = runs;
    };
    if (c.callbacks_ & detail::calls_update)
        mark(update_list_, 0);
    if (c.callbacks_ & detail::calls_fixed_update)
        mark(fixed_list_, 1);
    if (c.callbacks_ & detail::calls_late_update)
        mark(late_list_, 2);
}

// Gives the component the next free place and remembers it in pass_slot_, which lets refresh_runs
// find the byte without a search. The byte starts at 0, since a component attached just now has
// not been started.
void Runtime::add_to_pass(PassList& list, int pass, Component& c) {
    c.pass_slot_[pass] = static_cast<std::uint32_t>(list.items.size());
    list.items.push_back(&c);
    list.runs.push_back(0);
}

// Closes the gaps left by dead components while keeping the order, and corrects the stored places.
// From A, a dead B, and C, the list becomes A, C, and C's slot goes from 2 to 1. Items and bytes
// must move together.
void Runtime::sweep_pass(PassList& list, int pass) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < list.items.size(); ++i) {
        Component* c = list.items[i];
        if (!c->alive())
            continue;
        c->pass_slot_[pass] = static_cast<std::uint32_t>(kept);
        list.items[kept] = c;
        list.runs[kept] = list.runs[i];
        ++kept;
    }
    list.items.resize(kept);
    list.runs.resize(kept);
}

namespace {

// The heap's order: the earliest due first, then the earliest scheduled.
struct DueLater {
    template <class E>
    bool operator()(const E& a, const E& b) const {
        // The standard heap functions keep the greatest element in front, so "later" stands in for
        // "less" to bring the earliest call there.
        return a.due > b.due || (a.due == b.due && a.seq > b.seq);
    }
};

}  // namespace

// Adds a heap entry that names the slot and its present generation. The entry is a copy, so
// cancelling the call later leaves it in the heap, to be recognised and dropped when it comes up.
void Runtime::push_due(const detail::Invocation& inv, std::uint32_t slot) {
    due_invocations_.push_back(DueInvocation{inv.due, inv.seq, slot, inv.generation});
    std::push_heap(due_invocations_.begin(), due_invocations_.end(), DueLater{});
}

void Runtime::rebuild_due_heap() {
    // Entries of cancelled calls wait in the heap until their time; when they outnumber
    // the pending calls, the heap is made again from these alone.
    due_invocations_.clear();
    for (std::uint32_t slot = 0; slot < invocations_.size(); ++slot) {
        const detail::Invocation& inv = *invocations_[slot];
        if (inv.in_use && !inv.done)
            due_invocations_.push_back(DueInvocation{inv.due, inv.seq, slot, inv.generation});
    }
    std::make_heap(due_invocations_.begin(), due_invocations_.end(), DueLater{});
}

// Empties the listed slots and puts them up for reuse. Do not call it while scheduled calls are
// running: their std::function would be cleared underneath them.
void Runtime::release_finished_invocations() {
    for (const std::uint32_t slot : finished_invocations_) {
        detail::Invocation& inv = *invocations_[slot];
        // A slot can be listed twice, for instance by a cancel and again by the sweep. Freeing it
        // twice would hand the same slot to two calls.
        if (!inv.in_use)
            continue;
        inv.in_use = false;
        inv.owner = nullptr;
        inv.fn = nullptr;
        inv.name.clear();
        // Entries still in the heap carry the old number, so they can no longer be taken for the
        // next call that uses this slot.
        ++inv.generation;
        free_invocations_.push_back(slot);
        --live_invocations_;
    }
    finished_invocations_.clear();
}

void Runtime::run_invocations() {
    const double now = time().time_;
    // The calls due now, in the order they were scheduled; calls scheduled while these run
    // wait for the next frame.
    ready_invocations_.clear();
    // The front is the earliest call, so the first one not yet due ends the search.
    while (!due_invocations_.empty() && due_invocations_.front().due <= now + time_margin) {
        std::pop_heap(due_invocations_.begin(), due_invocations_.end(), DueLater{});
        const DueInvocation e = due_invocations_.back();
        due_invocations_.pop_back();
        const detail::Invocation& inv = *invocations_[e.slot];
        // Drops entries whose call was cancelled, or whose slot has since been given to another
        // call.
        if (inv.in_use && inv.generation == e.generation && !inv.done)
            ready_invocations_.push_back(e);
    }
    // The heap gave them by due time. If calls due at 0.2 and 0.1 fall into the same frame, the
    // one scheduled first runs first, even if it is the one due at 0.2.
    std::sort(ready_invocations_.begin(), ready_invocations_.end(),
              [](const DueInvocation& a, const DueInvocation& b) { return a.seq < b.seq; });
    for (const DueInvocation& e : ready_invocations_) {
        detail::Invocation& inv = *invocations_[e.slot];
        if (inv.done)
            continue;  // cancelled by a call before it in this pass
        if (!inv.owner->alive()) {
            inv.done = true;
            finished_invocations_.push_back(e.slot);
            continue;
        }
        if (inv.period > 0.0) {
            // Added to the old due time, not to now, so the rhythm does not drift with the frame
            // length. With a period of 0.1 and a frame that jumps from 0 to 0.35, the call runs
            // once and is due again at 0.2; it catches up at one run per frame.
            inv.due += inv.period;
        } else {
            // Closed before it runs: inside its own function a single call no longer counts as
            // pending, and it can schedule itself again under the same name.
            inv.done = true;
            --inv.owner->pending_invocations_;
            finished_invocations_.push_back(e.slot);
        }
        // The call may cancel itself, schedule more or destroy its owner; slots are only
        // released after the pass, so `inv` stays valid.
        guarded(*inv.owner, "scheduled call", [&] { inv.fn(); });
        if (!inv.done)
            push_due(inv, e.slot);  // a repeating call, on to its next time
    }
    release_finished_invocations();
    // With 10 live calls the heap may grow to 84 entries before it is rebuilt. The fixed 64 keeps
    // small heaps from being rebuilt over and over.
    if (due_invocations_.size() > 2 * live_invocations_ + 64)
        rebuild_due_heap();
}

// Resumes the routines whose wait is over. The normal pass and the late pass split the work by
// kind of wait: end_of_frame belongs to the late one and the rest to the normal one.
void Runtime::run_routines(bool end_of_frame_pass) {
    const Time& t = time();
    const std::int64_t frame = t.frame_count_;
    // Routines started during the pass are appended behind n. They have already run up to their
    // first wait inside start_routine, so they are not looked at again here.
    const std::size_t n = tasks_.size();
    for (std::size_t i = 0; i < n; ++i) {
        detail::RoutineTask& task = *tasks_[i];
        if (task.stopped || task.finished || task.running)
            continue;
        if (!task.owner->alive()) {
            task.stopped = true;
            tasks_dirty_ = true;
            continue;
        }
        bool due = false;
        if (end_of_frame_pass) {
            due = task.wait == WaitKind::end_of_frame && frame >= task.frame;
        } else {
            switch (task.wait) {
                case WaitKind::seconds:
                    due = frame > task.frame && t.time_ + time_margin >= task.wake;
                    break;
                case WaitKind::unscaled_seconds:
                    due = frame > task.frame && t.unscaled_time_ + time_margin >= task.wake;
                    break;
                case WaitKind::none:
                case WaitKind::next_frame:
                    due = frame > task.frame;
                    break;
                case WaitKind::condition:
                    if (frame > task.frame) {
                        try {
                            // An empty condition counts as met; calling an empty std::function
                            // would throw.
                            due = !task.condition || task.condition();
                        } catch (...) {
                            log_error(fmt::format("exception in routine condition of {}: {}",
                                                  task.owner->owner_->name(),
                                                  what_of(std::current_exception())));
                            // A condition that throws ends its routine, since asking again would
                            // most likely log the same error in each frame.
                            task.stopped = true;
                            tasks_dirty_ = true;
                        }
                    }
                    break;
                case WaitKind::end_of_frame:
                case WaitKind::child:
                    break;
            }
        }
        // Looked at again because the condition itself may have stopped the routine.
        if (due && !task.stopped)
            resume_task(task);
    }
    // The late pass leaves this to the sweep, which follows it in step.
    if (tasks_dirty_ && !end_of_frame_pass) {
        tasks_dirty_ = false;
        std::erase_if(tasks_, [](const auto& task) {
            return !task->running && (task->stopped || task->finished);
        });
    }
}

// Runs the top coroutine until the task has to wait. If A awaits B, B is pushed and runs at once
// up to its first wait; when a later call finishes B, it is popped and A goes on within that same
// call.
void Runtime::resume_task(detail::RoutineTask& task) {
    // Cleared first, so that what stands here after the resume was set by the coroutine itself.
    task.wait = WaitKind::none;
    task.condition = nullptr;
    // Stopping is seen between resumes: a routine that stops itself still runs to its next wait,
    // and a child it awaits after that is not begun.
    while (!task.stack.empty() && !task.stopped) {
        auto h = task.stack.back();
        task.running = true;
        h.resume();
        task.running = false;
        if (h.done()) {
            // The exception is held in the promise, which goes away with the coroutine frame, so
            // it is taken out before destroy().
            std::exception_ptr error = h.promise().error;
            h.destroy();
            task.stack.pop_back();
            if (error) {
                log_error(fmt::format("exception in routine {} of {}: {}", task.name,
                                      task.owner->owner_->name(), what_of(error)));
                // The error ends the whole task. It is not rethrown into the routine that awaited
                // this one; the coroutines left on the stack are destroyed with the task.
                task.stopped = true;
                break;
            }
            continue;  // the routine that awaited it goes on at once
        }
        if (task.wait == WaitKind::child) {
            task.wait = WaitKind::none;
            continue;  // run the child up to its first wait
        }
        break;
    }
    if (task.stack.empty())
        task.finished = true;
    if (task.finished || task.stopped)
        tasks_dirty_ = true;
}

void Runtime::run_delayed_destroys() {
    if (delayed_destroys_.empty())
        return;
    const double now = time().time_;
    // Due entries are moved out first, because on_destroy may ask for further delayed destroys and
    // so change delayed_destroys_ while it is being walked.
    std::vector<detail::DelayedDestroy> due;
    std::erase_if(delayed_destroys_, [&](detail::DelayedDestroy& d) {
        // Both refs are empty once the target has gone by another way, so there is nothing left to
        // destroy.
        if (!d.object && !d.component)
            return true;
        if (d.due > now + time_margin)
            return false;
        due.push_back(std::move(d));
        return true;
    });
    for (auto& d : due) {
        // Looked up one at a time, since destroying an earlier entry may have taken this one with
        // it.
        if (Object* o = d.object.get())
            destroy(o);
        if (Component* c = d.component.get())
            destroy(c);
    }
}

// Calls the hooks of one phase in the order they were added. Hooks added during the call lie
// behind n and wait for the next call for their phase.
void Runtime::run_hooks(FramePhase phase, float dt) {
    if (hooks_.empty())
        return;
    ++hooks_running_;
    const std::size_t n = hooks_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (hooks_[i].phase != phase || hooks_[i].id == 0)
            continue;
        // Adding a hook may move the vector's storage, and the function being run would move along
        // with it; the copy stays put.
        auto fn = hooks_[i].fn;  // the hook may add or remove hooks
        try {
            fn(dt);
        } catch (...) {
            log_error(
                fmt::format("exception in a frame hook: {}", what_of(std::current_exception())));
        }
    }
    --hooks_running_;
    // Removed hooks are erased when the outermost call ends, so that indices hold in the loops
    // that are still running.
    if (hooks_dirty_ && hooks_running_ == 0) {
        hooks_dirty_ = false;
        std::erase_if(hooks_, [](const Hook& h) { return h.id == 0; });
    }
}

PhaseHookId Runtime::add_phase_hook(FramePhase phase, std::function<void(float)> hook) {
    const PhaseHookId id = next_id_++;
    hooks_.push_back(Hook{id, phase, std::move(hook)});
    return id;
}

// Marks the hook with id 0, which makes run_hooks skip it at once, even in the same pass. The
// entry itself goes right away if no hook is running, otherwise at the end of run_hooks.
void Runtime::remove_phase_hook(PhaseHookId id) {
    for (Hook& h : hooks_) {
        if (h.id == id && id != 0) {
            h.id = 0;
            hooks_dirty_ = true;
        }
    }
    if (hooks_running_ == 0 && hooks_dirty_) {
        hooks_dirty_ = false;
        std::erase_if(hooks_, [](const Hook& h) { return h.id == 0; });
    }
}

// Frees what died during the frame. Finished routines are cleared whenever there are some; the
// full walk over calls, lists and objects is made only after a destroy has set sweep_needed_.
void Runtime::sweep() {
    if (tasks_dirty_) {
        tasks_dirty_ = false;
        std::erase_if(tasks_, [](const auto& task) {
            return !task->running && (task->stopped || task->finished || !task->owner->alive());
        });
    }
    if (!sweep_needed_)
        return;
    sweep_needed_ = false;
    // Everything that points at a dead component goes before the memory does.
    std::erase_if(tasks_, [](const auto& task) { return !task->owner->alive(); });
    for (std::uint32_t slot = 0; slot < invocations_.size(); ++slot) {
        detail::Invocation& inv = *invocations_[slot];
        // Slots already marked done may be listed a second time here; release_finished_invocations
        // copes with that.
        if (inv.in_use && (inv.done || !inv.owner->alive())) {
            inv.done = true;
            finished_invocations_.push_back(slot);
        }
    }
    release_finished_invocations();
    auto dead = [](const Component* c) { return !c->alive(); };
    std::erase_if(components_, dead);
    sweep_pass(update_list_, 0);
    sweep_pass(fixed_list_, 1);
    sweep_pass(late_list_, 2);
    std::erase_if(start_queue_, dead);

    // Detach dead objects first (their parents may go in the same sweep), then free them.
    std::vector<std::unique_ptr<Object>> freed;
    for (auto& o : objects_) {
        if (o->alive()) {
            std::erase_if(o->components_, [](const auto& c) { return !c->alive(); });
            continue;
        }
        // Unhooks both ways, from the parent and from the children, so that freeing objects in any
        // order leaves no transform pointing at freed memory.
        if (o->transform_.parent_ != nullptr)
            o->transform_.parent_->remove_child(&o->transform_);
        o->transform_.parent_ = nullptr;
        for (Transform* child : o->transform_.children_)
            child->parent_ = nullptr;
        o->transform_.children_.clear();
    }
    for (auto& o : objects_) {
        // Objects are moved out and their empty places erased before the memory goes, so a
        // destructor that looks into objects_ finds neither half-freed objects nor null entries.
        if (!o->alive())
            freed.push_back(std::move(o));
    }
    std::erase_if(objects_, [](const auto& o) { return o == nullptr; });
    freed.clear();
}

// ---------------------------------------------------------------------------------------
// Component states

bool Runtime::attach_component(Object&, Component& c, std::uint8_t callbacks) {
    c.callbacks_ = callbacks;
    components_.push_back(&c);
    if (callbacks & detail::calls_update)
        add_to_pass(update_list_, 0, c);
    if (callbacks & detail::calls_fixed_update)
        add_to_pass(fixed_list_, 1, c);
    if (callbacks & detail::calls_late_update)
        add_to_pass(late_list_, 2, c);
    // While a DeferredWake is alive, components are only noted. wake_deferred_ also holds back
    // wake_component if the object is activated in the meantime.
    if (deferred_depth_ > 0) {
        c.wake_deferred_ = true;
        deferred_wake_.emplace_back(&c);
        return true;
    }
    wake_component(c);
    enable_component(c);
    return true;
}

// Guards may be nested; the outermost one to end wakes the components. With a depth of 2, the
// first call brings it to 1 and returns, and the second goes on.
void Runtime::end_deferred_wake() {
    if (deferred_depth_ <= 0 || --deferred_depth_ > 0)
        return;
    std::vector<Ref<Component>> pending;
    // Taken out first, because an awake() may open a deferral of its own and add to the list.
    pending.swap(deferred_wake_);
    // The flags are cleared for the whole batch before anything wakes. An awake() that activates
    // another object of the batch then wakes its components at once, and awoken_ keeps the loop
    // below from doing it twice.
    for (auto& r : pending) {
        if (Component* c = r.get())
            c->wake_deferred_ = false;
    }
    for (auto& r : pending) {
        if (Component* c = r.get()) {
            wake_component(*c);
            enable_component(*c);
        }
    }
}

DeferredWake::DeferredWake() {
    runtime().begin_deferred_wake();
}
DeferredWake::~DeferredWake() {
    runtime().end_deferred_wake();
}

// Calls awake() once in a component's life, as soon as its object is active. The enabled flag
// plays no part: a disabled component is woken too. awoken_ is set before the call, so a callback
// that leads back here does nothing.
void Runtime::wake_component(Component& c) {
    if (c.awoken_ || c.wake_deferred_ || c.destroying_ || !c.alive())
        return;
    if (!c.owner_->active_in_hierarchy_ || c.owner_->destroying_)
        return;
    c.awoken_ = true;
    guarded(c, "awake", [&] { c.awake(); });
}

// enabled_ is what was asked for, live_enabled_ is what is in force. The second needs the first,
// an earlier awake and an active object, so a call made too early has no effect and is repeated
// when the object becomes active.
void Runtime::enable_component(Component& c) {
    if (c.live_enabled_ || !c.enabled_ || !c.awoken_ || c.destroying_ || !c.alive())
        return;
    if (!c.owner_->active_in_hierarchy_ || c.owner_->destroying_)
        return;
    c.live_enabled_ = true;
    refresh_runs(c);
    // Queued once until its first start. The component is not in the running passes yet, because
    // started_ is still false and keeps its byte at 0.
    if (!c.started_ && !c.start_queued_) {
        c.start_queued_ = true;
        start_queue_.push_back(&c);
    }
    guarded(c, "on_enable", [&] { c.on_enable(); });
}

void Runtime::disable_component(Component& c) {
    // on_disable goes only to a component that was in force, so it pairs up with an earlier
    // on_enable.
    if (!c.live_enabled_)
        return;
    c.live_enabled_ = false;
    refresh_runs(c);
    guarded(c, "on_disable", [&] { c.on_disable(); });
}

void Runtime::set_component_enabled(Component& c, bool on) {
    if (c.enabled_ == on)
        return;
    // Kept even if nothing can happen now; on an inactive object the wish takes effect when
    // refresh_active runs.
    c.enabled_ = on;
    if (c.destroying_ || !c.alive())
        return;
    if (on) {
        enable_component(c);
    } else {
        disable_component(c);
    }
}

void Runtime::set_object_active(Object& o, bool on) {
    if (!o.alive() || o.destroying_ || o.active_self_ == on)
        return;
    o.active_self_ = on;
    refresh_active(o);
}

void Runtime::refresh_active(Object& root) {
    // First settle the flags of the whole subtree, then deliver the callbacks in
    // pre-order, so that every callback sees a consistent hierarchy.
    std::vector<Object*> changed;
    detail::walk_subtree(root.transform_, [&](const Object& seen) {
        Object& o = const_cast<Object&>(seen);
        if (!o.alive())
            return false;
        const Transform* parent = o.transform_.parent_;
        const bool now =
            o.active_self_ && (parent == nullptr || parent->owner_->active_in_hierarchy_);
        // With the parent switched on, a child whose active_self_ is false stays inactive, so its
        // subtree is left out.
        if (now == o.active_in_hierarchy_)
            return false;  // nothing changes below either
        o.active_in_hierarchy_ = now;
        changed.push_back(&o);
        return true;
    });
    for (Object* o : changed) {
        if (!o->alive() || o->destroying_)
            continue;
        // By index and with the size read anew, since a callback may add components to this
        // object. The object's state is read anew as well, so a callback that switches it back is
        // respected.
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            if (o->active_in_hierarchy_) {
                wake_component(c);
                enable_component(c);
            } else {
                disable_component(c);
                // Deactivating the object ends its routines, also those of disabled components.
                // Disabling just the component leaves them running, and scheduled calls go on in
                // both cases.
                kill_tasks_of(c);
            }
        }
    }
}

// ---------------------------------------------------------------------------------------
// Objects

Object* Runtime::create_object(std::string_view name, Transform* parent) {
    return create_object(*active_scene_, name, parent);
}

// Under a parent, the new object takes the parent's scene, not the one given, and is active only
// if the parent is.
Object* Runtime::create_object(Scene& scene, std::string_view name, Transform* parent) {
    if (parent != nullptr && (!parent->alive() || parent->owner_->destroying_)) {
        log_error(fmt::format("create_object: the parent of {} is destroyed; made a root", name));
        parent = nullptr;
    }
    Scene* target = parent != nullptr ? parent->owner_->scene_ : &scene;
    std::unique_ptr<Object> made(new Object(std::string(name), target));
    Object* o = made.get();
    objects_.push_back(std::move(made));
    if (parent != nullptr) {
        o->transform_.parent_ = parent;
        parent->add_child(&o->transform_);
        o->active_in_hierarchy_ = parent->owner_->active_in_hierarchy_;
    }
    return o;
}

// Destroys at once for a delay of zero, below zero or NaN. An infinite delay destroys nothing, and
// a finite one counts in scaled game time.
void Runtime::destroy(Object* o, float delay) {
    if (o == nullptr || !o->alive() || o->destroying_)
        return;
    if (delay > 0.0f) {
        if (std::isfinite(delay))
            delayed_destroys_.push_back({Ref<Object>(o), {}, time().time_ + delay});
        return;
    }
    journal().record(JournalKind::destroyed, o->name_);
    destroy_objects_now({o});
}

void Runtime::destroy(Component* c, float delay) {
    if (c == nullptr || !c->alive() || c->destroying_)
        return;
    if (delay > 0.0f) {
        if (std::isfinite(delay))
            delayed_destroys_.push_back({{}, Ref<Component>(c), time().time_ + delay});
        return;
    }
    destroy_component_now(*c);
}

// Takes down whole subtrees in steps: mark the objects, disable their components, send on_destroy,
// then mark dead. The memory stays until the sweep, so pointers held by a running pass remain
// readable.
void Runtime::destroy_objects_now(const std::vector<Object*>& roots) {
    std::vector<Object*> all;
    for (Object* root : roots) {
        detail::walk_subtree(root->transform_, [&](const Object& seen) {
            Object& o = const_cast<Object&>(seen);
            if (!o.alive() || o.destroying_)
                return false;
            // Marking first keeps callbacks from activating these objects, adding children to them
            // or destroying them again.
            o.destroying_ = true;
            all.push_back(&o);
            return true;
        });
    }
    // Every component is disabled before any is told of its destruction.
    for (Object* o : all) {
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            disable_component(c);
            kill_tasks_of(c);
        }
    }
    for (Object* o : all) {
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            // A callback may already have destroyed this component on its own.
            if (!c.alive() || c.destroying_)
                continue;
            c.destroying_ = true;
            if (c.awoken_)
                guarded(c, "on_destroy", [&] { c.on_destroy(); });
        }
    }
    for (Object* o : all) {
        for (auto& c : o->components_) {
            // Once more, because an on_disable or on_destroy may have started a routine on a
            // component that was not yet marked as being destroyed.
            kill_tasks_of(*c);
            c->mark_dead();
        }
        o->mark_dead();
    }
    if (!all.empty())
        sweep_needed_ = true;
}

void Runtime::destroy_component_now(Component& c) {
    if (!c.alive() || c.destroying_)
        return;
    // Set before the callbacks, so that on_disable cannot enable the component again or start a
    // second destroy.
    c.destroying_ = true;
    disable_component(c);
    kill_tasks_of(c);
    if (c.awoken_)
        guarded(c, "on_destroy", [&] { c.on_destroy(); });
    kill_tasks_of(c);
    c.mark_dead();
    sweep_needed_ = true;
}

void Runtime::dont_destroy_on_load(Object& object) {
    if (!object.alive())
        return;
    // The whole tree moves, from the root down, even if a child was given, since parents and
    // children share a scene.
    move_to_scene(*object.transform_.root().owner_, persistent_scene_.get());
}

void Runtime::move_to_scene(Object& root, Scene* scene) {
    detail::walk_subtree(root.transform_, [scene](const Object& o) {
        const_cast<Object&>(o).scene_ = scene;
        return true;
    });
}

namespace {
bool findable(const Object& o) {
    return o.alive() && o.active_in_hierarchy();
}
}  // namespace

Object* Runtime::find_with_tag(std::string_view tag) const {
    for (const auto& o : objects_) {
        if (findable(*o) && !o->destroying_ && o->tag_ == tag)
            return o.get();
    }
    return nullptr;
}

std::vector<Object*> Runtime::find_all_with_tag(std::string_view tag) const {
    std::vector<Object*> out;
    for (const auto& o : objects_) {
        if (findable(*o) && !o->destroying_ && o->tag_ == tag)
            out.push_back(o.get());
    }
    return out;
}

Object* Runtime::find_object(std::string_view path) const {
    // Leading slashes are simply dropped, so "/Door" is searched for like "Door", and a path of
    // nothing but slashes finds nothing.
    while (!path.empty() && path.front() == '/')
        path.remove_prefix(1);
    if (path.empty())
        return nullptr;
    const std::size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (const auto& o : objects_) {
        if (!o->alive() || o->destroying_ || !o->active_in_hierarchy_)
            continue;
        // A plain name matches at any depth. In "House/Door", House must be a root, and the rest
        // is looked up below it.
        if (slash == std::string_view::npos) {
            if (o->name_ == first)
                return o.get();
            continue;
        }
        if (o->transform_.parent_ != nullptr || o->name_ != first)
            continue;
        // If this root has no active match, the search goes on with the next root of the same
        // name.
        if (Transform* t = o->transform_.find(path.substr(slash + 1))) {
            if (t->owner_->active_in_hierarchy_)
                return t->owner_;
        }
    }
    return nullptr;
}

std::size_t Runtime::live_object_count() const {
    return static_cast<std::size_t>(
        std::count_if(objects_.begin(), objects_.end(), [](const auto& o) { return o->alive(); }));
}

std::size_t Runtime::live_component_count() const {
    return static_cast<std::size_t>(std::count_if(components_.begin(), components_.end(),
                                                  [](const Component* c) { return c->alive(); }));
}

// ---------------------------------------------------------------------------------------
// Scheduled calls and routines

void Runtime::add_invocation(Component& owner, std::string_view name, double delay, double period,
                             std::function<void()> fn) {
    if (!owner.alive() || owner.destroying_ || !fn)
        return;
    if (std::isnan(delay) || delay < 0.0)
        delay = 0.0;
    std::uint32_t slot = 0;
    if (!free_invocations_.empty()) {
        slot = free_invocations_.back();
        free_invocations_.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(invocations_.size());
        // Held by pointer, so that run_invocations can keep a reference to the running call while
        // that call schedules others and the vector grows.
        invocations_.push_back(std::make_unique<detail::Invocation>());
    }
    detail::Invocation& inv = *invocations_[slot];
    inv.owner = &owner;
    inv.name = std::string(name);
    inv.due = time().time_ + delay;
    inv.period = period;
    inv.fn = std::move(fn);
    inv.done = false;
    inv.seq = invocation_seq_++;
    inv.in_use = true;
    ++live_invocations_;
    push_due(inv, slot);
    ++owner.pending_invocations_;
}

// Cancels the calls of one name, or the owner's calls of any name if name is null. They are only
// marked here, which is why a scheduled call may cancel itself while it runs.
void Runtime::cancel_invocations(Component& owner, const std::string_view* name) {
    if (owner.pending_invocations_ == 0)
        return;
    for (std::uint32_t slot = 0; slot < invocations_.size(); ++slot) {
        detail::Invocation& inv = *invocations_[slot];
        if (inv.in_use && inv.owner == &owner && !inv.done &&
            (name == nullptr || inv.name == *name)) {
            inv.done = true;
            --owner.pending_invocations_;
            finished_invocations_.push_back(slot);
        }
    }
}

bool Runtime::has_invocation(const Component& owner, const std::string_view* name) const {
    if (!owner.alive() || owner.pending_invocations_ == 0)
        return false;
    // The count above already showed that something is pending, so no search is needed.
    if (name == nullptr)
        return true;
    for (const auto& inv : invocations_) {
        if (inv->in_use && inv->owner == &owner && !inv->done && inv->name == *name)
            return true;
    }
    return false;
}

// Runs the routine up to its first wait before returning. The result is 0 if it was not started;
// the refused Routine is then destroyed along with its coroutine.
RoutineId Runtime::start_routine(Component& owner, std::string_view name, Routine routine) {
    if (!routine.valid())
        return 0;
    if (!owner.alive() || owner.destroying_ || !owner.owner_->active_in_hierarchy_) {
        log_warning(fmt::format("routine {} not started: {} is inactive or destroyed", name,
                                owner.owner_->name()));
        return 0;
    }
    auto made = std::make_unique<detail::RoutineTask>();
    detail::RoutineTask& task = *made;
    // Stays set from now on and spares components that never started a routine the search through
    // tasks_ when they are stopped or asked.
    owner.started_routines_ = true;
    task.owner = &owner;
    task.id = next_id_++;
    task.name = std::string(name);
    task.frame = time().frame_count_;
    auto h = routine.release();
    // Must be in place before the first resume, because the routine's waits are recorded through
    // this pointer.
    h.promise().task = &task;
    task.stack.push_back(h);
    tasks_.push_back(std::move(made));
    const RoutineId id = task.id;
    resume_task(task);
    return id;
}

// A null name and an id of 0 match everything; if both are given, both must fit. The coroutines
// are only marked, and destroyed when the task is cleared away.
void Runtime::stop_routines(const Component& owner, const std::string_view* name, RoutineId id) {
    if (!owner.started_routines_)
        return;
    for (auto& t : tasks_) {
        if (t->owner != &owner || t->stopped || t->finished)
            continue;
        if (name != nullptr && t->name != *name)
            continue;
        if (id != 0 && t->id != id)
            continue;
        t->stopped = true;
        tasks_dirty_ = true;
    }
}

void Runtime::kill_tasks_of(const Component& owner) {
    stop_routines(owner, nullptr, 0);
}

bool Runtime::routine_running(const Component& owner, std::string_view name) const {
    if (!owner.started_routines_)
        return false;
    for (const auto& t : tasks_) {
        if (t->owner == &owner && !t->stopped && !t->finished && t->name == name)
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------
// Application events

void Runtime::application_pause(bool paused) {
    if (paused == paused_)
        return;
    paused_ = paused;
    // A copy, because callbacks may add components. Those destroyed on the way stay in memory
    // until a sweep and are skipped by the check below.
    const std::vector<Component*> snapshot = components_;
    for (Component* c : snapshot) {
        if (!c->alive() || c->destroying_ || !c->awoken_)
            continue;
        if (paused) {
            c->pause_delivered_ = true;
        } else {
            // The end of a pause is reported only to components that were told of its beginning,
            // so one created during the pause hears nothing.
            if (!c->pause_delivered_)
                continue;
            c->pause_delivered_ = false;
        }
        guarded(*c, "on_application_pause", [&] { c->on_application_pause(paused); });
    }
}

void Runtime::quit() {
    if (quit_requested_)
        return;
    quit_requested_ = true;
    const std::vector<Component*> snapshot = components_;
    for (Component* c : snapshot) {
        if (!c->alive() || c->destroying_ || !c->awoken_)
            continue;
        // The callbacks come before the save, so that preferences they set are written too.
        guarded(*c, "on_application_quit", [&] { c->on_application_quit(); });
    }
    prefs().save();
    journal().record(JournalKind::quit, "");
}

// ---------------------------------------------------------------------------------------
// Reset

void Runtime::free_everything() {
    for (auto& o : objects_) {
        o->destroying_ = true;
        for (auto& c : o->components_)
            c->mark_dead();
        o->mark_dead();
    }
    std::vector<std::unique_ptr<detail::RoutineTask>> tasks;
    // Swapped out before clearing, here and for the calls and objects below: a destructor that
    // calls back into the runtime then meets an empty list, not one in the middle of being
    // cleared.
    tasks.swap(tasks_);
    tasks.clear();
    std::vector<std::unique_ptr<detail::Invocation>> invocations;
    invocations.swap(invocations_);
    invocations.clear();
    free_invocations_.clear();
    finished_invocations_.clear();
    due_invocations_.clear();
    ready_invocations_.clear();
    live_invocations_ = 0;
    components_.clear();
    update_list_ = PassList{};
    fixed_list_ = PassList{};
    late_list_ = PassList{};
    start_queue_.clear();
    deferred_wake_.clear();
    delayed_destroys_.clear();
    std::vector<std::unique_ptr<Object>> objects;
    objects.swap(objects_);
    objects.clear();
}

void Runtime::reset() {
    free_everything();
    // Whatever a destructor created while being freed goes too.
    free_everything();
    active_scene_.reset(new Scene("", -1));
    persistent_scene_.reset(new Scene("DontDestroyOnLoad", -1));
    scenes_.clear();
    templates_.clear();
    resources_.clear();
    async_loads_.clear();
    has_pending_scene_ = false;
    pending_scene_ = -1;
    deferred_depth_ = 0;
    fixed_accumulator_ = 0.0;
    paused_ = false;
    quit_requested_ = false;
    sweep_needed_ = false;
    tasks_dirty_ = false;
    in_step_ = false;
    in_end_of_frame_ = false;
    async_frames_ = 3;
    // The frame count and the clocks start over as well, which is possible because no routine or
    // call with an old frame or due time is left.
    time() = Time{};
}

}  // namespace engine
