#pragma once
// The answer of a device call that did not wait for its server: the value, or the failure that
// stands for it (the server refused, left the bus or did not answer within the time limit).
// A driver with no way of its own to ask without waiting (an in-process one) answers at once,
// before the request returns: a caller's continuation must not assume it runs later.

#include "devices/dispatch/dispatch_exception.h"

#include <functional>
#include <optional>

template <typename T>
struct CDeviceAnswer {
    T value{};
    std::optional<CDispatchException> failure;

    bool Failed() const { return failure.has_value(); }
};

// The outcome of device work that answers nothing but whether a server failed in it.
struct CDeviceStatus {
    std::optional<CDispatchException> failure;

    bool Failed() const { return failure.has_value(); }
};

template <typename T>
using DeviceAnswerHandler = std::function<void(const CDeviceAnswer<T>&)>;

// The blocking call made now, its answer or failure handed to done.
template <typename T, typename Call>
void AnswerNow(Call&& call, const DeviceAnswerHandler<T>& done)
{
    CDeviceAnswer<T> answer;
    try {
        answer.value = call();
    } catch (const CDispatchException& failure) {
        answer.failure = failure;
    }
    done(answer);
}
