#pragma once
// Results as they finish, handed on in the order of their indices (results
// ahead of one still under way wait for it): a study's rows file is the same
// bytes however many of its items ran side by side.

#include <cstddef>
#include <functional>
#include <map>
#include <vector>

template <typename Result> class InIndexOrder {
public:
    InIndexOrder(const std::vector<int>& order, std::function<void(const Result&)> next)
        : order_(order)
        , next_(std::move(next))
    { }
    void Add(int index, const Result& result)
    {
        waiting_.emplace(index, result);
        while (done_ < order_.size()) {
            const auto found = waiting_.find(order_[done_]);
            if (found == waiting_.end())
                return;
            next_(found->second);
            waiting_.erase(found);
            ++done_;
        }
    }

private:
    const std::vector<int>& order_;
    std::function<void(const Result&)> next_;
    std::map<int, Result> waiting_;
    std::size_t done_ = 0;
};
