// The semantic values of a reader's grammar whose parser stack holds longs:
// every value other than a number lives in a slot of the pool and the stack
// holds the slot. A slot is free again once its value is taken or dropped,
// so the pool never holds more values than the stack does.
#pragma once

#include <cstddef>
#include <utility>
#include <variant>
#include <vector>

namespace tq5 {

template <class... Ts> class value_pool {
public:
    template <class T> long keep(T value)
    {
        if (free_.empty()) {
            values_.emplace_back(std::move(value));
            return static_cast<long>(values_.size() - 1);
        }
        const long slot = free_.back();
        free_.pop_back();
        values_[static_cast<std::size_t>(slot)] = std::move(value);
        return slot;
    }
    template <class T> T& at(long slot) { return std::get<T>(values_[static_cast<std::size_t>(slot)]); }
    template <class T> T take(long slot)
    {
        T value = std::move(at<T>(slot));
        free_.push_back(slot);
        return value;
    }
    // For a value the grammar reads but does not use.
    void drop(long slot) { free_.push_back(slot); }
    template <class T> void append(long list, long item) { at<std::vector<T>>(list).push_back(take<T>(item)); }
    void clear()
    {
        values_.clear();
        free_.clear();
    }

private:
    std::vector<std::variant<Ts...>> values_;
    std::vector<long> free_;
};

}
