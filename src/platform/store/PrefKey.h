/*
 * Builds a key by appending its pieces in order to one string. Texts are copied unchanged and
 * integers written in decimal; a piece of another type stops compilation, while a negative number
 * throws std::invalid_argument at run time.
 */
#pragma once
// Composite preference keys: fixed texts and decimal numbers glued together,
// e.g. prefKey("Bus_", 2, "_paint") == "Bus_2_paint".
#include <charconv>
#include <concepts>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace bw {

namespace detail {

// bool and the character types are integral too, and without these exclusions 'A' would be written
// as 65.
template <typename T>
concept PrefKeyNumber = std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char> &&
                        !std::same_as<T, wchar_t> && !std::same_as<T, char8_t> &&
                        !std::same_as<T, char16_t> && !std::same_as<T, char32_t>;

template <typename T>
concept PrefKeyText = std::convertible_to<const T&, std::string_view>;

template <typename T>
void appendKeyPart(std::string& out, const T& part)
{
    if constexpr (PrefKeyText<T>) {
        out.append(std::string_view(part));
    } else {
        static_assert(PrefKeyNumber<T>, "prefKey pieces are texts or integers");
        if constexpr (std::is_signed_v<T>) {
            if (part < 0)
                throw std::invalid_argument("prefKey: negative number " + std::to_string(part));
        }
        // The longest 64-bit number has 20 digits, so the conversion fits and ec needs no check.
        char digits[24];
        auto [end, ec] = std::to_chars(digits, digits + sizeof digits, part);
        out.append(digits, end);
    }
}

}  // namespace detail

// No separator is added: ("A", 1, 12) and ("A", 11, 2) both give "A112".
template <typename... Parts>
std::string prefKey(const Parts&... parts)
{
    std::string key;
    key.reserve(32);
    (detail::appendKeyPart(key, parts), ...);
    return key;
}

}  // namespace bw
