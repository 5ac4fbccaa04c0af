#pragma once
#include "platform/engine/Random.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <span>
#include <utility>
#include <vector>

namespace Orvanta {

// Generic list helpers. Shuffles draw from one generator shared by the whole layer, made on first use;
// the random picks use the engine's random numbers. A null list pointer stands for a missing list.
class CollectionsUtility {
public:
    CollectionsUtility() = delete;

    // The shared generator, seeded from the system on first use.
    static std::mt19937& Generator() {
        static std::mt19937 generator{std::random_device{}()};
        return generator;
    }
    // Makes shuffles repeatable (tests, replays).
    static void Seed(std::uint32_t seed) { Generator().seed(seed); }

    // A random element by the engine's random range; the type's default for an empty list.
    template <class T>
    static T RandomElement(const std::vector<T>& list) {
        if (list.empty()) return T{};
        return list[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(list.size())))];
    }

    // From the last position down to the second: swap it with a position from 0 up to it, inclusive.
    template <class T>
    static void Shuffle(std::span<T> items) {
        for (std::size_t i = items.size(); i-- > 1;) {
            std::uniform_int_distribution<std::size_t> pick(0, i);
            std::swap(items[i], items[pick(Generator())]);
        }
    }
    template <class T>
    static void Shuffle(std::vector<T>& list) { Shuffle(std::span<T>(list)); }
    template <class T, std::size_t N>
    static void Shuffle(std::array<T, N>& array) { Shuffle(std::span<T>(array)); }

    // The type's default for a missing or empty list.
    template <class T>
    static T LastElement(const std::vector<T>* list) {
        if (list == nullptr || list->empty()) return T{};
        return list->back();
    }
    template <class T>
    static T LastElement(const std::vector<T>& list) { return LastElement(&list); }

    // Nothing for a missing or empty list.
    template <class T>
    static void RemoveLast(std::vector<T>* list) {
        if (list == nullptr || list->empty()) return;
        list->pop_back();
    }
    template <class T>
    static void RemoveLast(std::vector<T>& list) { RemoveLast(&list); }

    // The default when the engine's random value in 0..1 is below emptyWeight or the list is empty,
    // else a random element. The value is drawn either way, so the sequence of draws does not depend on
    // the list.
    template <class T>
    static T RandomElementOrEmpty(const std::vector<T>& list, float emptyWeight) {
        if (engine::Random::Value() < emptyWeight || list.empty()) return T{};
        return RandomElement(list);
    }

    // Appends, in order, each element of otherList that list does not yet contain.
    template <class T>
    static void Combine(std::vector<T>& list, const std::vector<T>& otherList) {
        if (&list == &otherList) return;  // every element is already there
        for (const T& item : otherList) {
            if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
        }
    }
};

} // namespace Orvanta
