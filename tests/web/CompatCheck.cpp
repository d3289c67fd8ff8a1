// The web build's stand-ins for <coroutine>, std::bit_cast and
// floating-point from_chars, checked where they are used: compiled by
// emscripten and run under node. Prints each failure; exits 1 on any.
#include <bit>
#include <charconv>
#include <coroutine>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace {

int failures = 0;

void check(bool ok, const std::string& what)
{
    if (!ok) {
        std::printf("FAIL: %s\n", what.c_str());
        ++failures;
    }
}

// from_chars on the whole of text: the value, how much it read, the error.
struct Parsed {
    double value;
    std::size_t used;
    std::errc ec;
};
Parsed parse(const std::string& text, double start = 42)
{
    double v = start;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    return {v, static_cast<std::size_t>(end - text.data()), ec};
}

void fromCharsCases()
{
    struct Case {
        const char* text;
        std::size_t used;
        std::errc ec;
        double value;  // the value left (42 when untouched)
    };
    const double inf = __builtin_inf();
    const Case cases[] = {
        {"1", 1, std::errc{}, 1},
        {"-2.5e3", 6, std::errc{}, -2500},
        {".5", 2, std::errc{}, 0.5},
        {"5.", 2, std::errc{}, 5},
        {"1e", 1, std::errc{}, 1},        // an exponent without digits is not read
        {"1e+", 1, std::errc{}, 1},
        {"3x", 1, std::errc{}, 3},
        {"0x1p3", 1, std::errc{}, 0},     // no hexadecimal in the general format
        {"-inf", 4, std::errc{}, -inf},
        {"Infinity!", 8, std::errc{}, inf},
        {"+1", 0, std::errc::invalid_argument, 42},  // no leading '+'
        {" 1", 0, std::errc::invalid_argument, 42},  // no leading space
        {".", 0, std::errc::invalid_argument, 42},
        {"-", 0, std::errc::invalid_argument, 42},
        {"", 0, std::errc::invalid_argument, 42},
        {"1e400", 5, std::errc::result_out_of_range, 42},
        {"1e-400", 6, std::errc::result_out_of_range, 42},
        {"4.9e-324", 8, std::errc{}, 4.9e-324},  // the smallest subnormal is a value
    };
    for (const Case& c : cases) {
        const Parsed p = parse(c.text);
        check(p.used == c.used && p.ec == c.ec && std::bit_cast<std::uint64_t>(p.value) == std::bit_cast<std::uint64_t>(c.value),
              std::string("from_chars(\"") + c.text + "\") read " + std::to_string(p.used) + " chars, value " +
                  std::to_string(p.value));
    }
    const Parsed nan = parse("nan(123)");
    check(nan.used == 8 && nan.value != nan.value, "from_chars(\"nan(123)\")");
    const Parsed minusZero = parse("-0");
    check(std::bit_cast<std::uint64_t>(minusZero.value) == 0x8000000000000000u, "from_chars(\"-0\") keeps the sign");
    // Only the given range is read, never the characters after it.
    const char digits[] = "12345";
    double v = 0;
    std::from_chars(digits, digits + 2, v);
    check(v == 12, "from_chars reads only its range");
    // A long number (past the stack buffer) is still read exactly.
    const std::string longNumber = "0." + std::string(100, '0') + "1";
    check(parse(longNumber).value == 1e-101, "from_chars of a 103-character number");
}

// Every double printed with 17 digits reads back to the same bits: the
// parse rounds correctly, as the native one does.
void fromCharsRoundTrips()
{
    std::mt19937_64 random(20270101);
    int wrong = 0;
    for (int i = 0; i < 200000; ++i) {
        double d = std::bit_cast<double>(random());
        if (d != d || d - d != 0) continue;  // NaN and infinities
        char text[40];
        const int n = std::snprintf(text, sizeof text, "%.17g", d);
        double back = 0;
        const auto r = std::from_chars(text, text + n, back);
        if (r.ec != std::errc{} || r.ptr != text + n || std::bit_cast<std::uint64_t>(back) != std::bit_cast<std::uint64_t>(d)) {
            if (++wrong <= 5) std::printf("FAIL: %s read back as %.17g\n", text, back);
        }
    }
    failures += wrong;
    // Halfway cases between two doubles round to even.
    check(parse("9007199254740993").value == 9007199254740992.0, "2^53 + 1 rounds to even");
    check(parse("9007199254740995").value == 9007199254740996.0, "2^53 + 3 rounds to even");
}

// A generator whose final awaiter hands control to the awaiting coroutine
// (symmetric transfer), as the engine's routines do.
struct Task {
    struct promise_type {
        std::coroutine_handle<> parent;
        int value = 0;
        Task get_return_object() { return Task{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        auto final_suspend() noexcept
        {
            struct Back {
                bool await_ready() const noexcept { return false; }
                std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) const noexcept
                {
                    if (h.promise().parent) return h.promise().parent;
                    return std::noop_coroutine();
                }
                void await_resume() const noexcept {}
            };
            return Back{};
        }
        void return_value(int v) { value = v; }
        void unhandled_exception() { throw; }
    };
    std::coroutine_handle<promise_type> handle;
    ~Task()
    {
        if (handle) handle.destroy();
    }
    bool await_ready() const { return false; }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) const
    {
        handle.promise().parent = parent;
        return handle;
    }
    int await_resume() const { return handle.promise().value; }
};

Task leaf(int x)
{
    co_return x * 2;
}

Task chain(std::vector<int>& seen)
{
    seen.push_back(1);
    const int a = co_await leaf(10);
    seen.push_back(a);
    co_await std::suspend_always{};
    const int b = co_await leaf(a);
    seen.push_back(b);
    co_return a + b;
}

void coroutines()
{
    std::vector<int> seen;
    Task t = chain(seen);
    const auto& handle = t.handle;  // resume() through a const handle
    check(!handle.done() && seen.empty(), "a coroutine starts suspended");
    handle.resume();
    check(seen == std::vector<int>{1, 20} && !handle.done(), "a child runs to its end inside its parent's frame");
    handle.resume();
    check(handle.done() && seen == std::vector<int>{1, 20, 40} && handle.promise().value == 60, "the chain ends");
    check(std::coroutine_handle<Task::promise_type>::from_address(handle.address()) == handle,
          "a handle made again from its address is the same");
    std::noop_coroutine().resume();
    check(!std::noop_coroutine().done(), "the no-op coroutine never ends");
}

void bitCast()
{
    check(std::bit_cast<std::uint64_t>(1.0) == 0x3ff0000000000000u, "bit_cast<uint64_t>(1.0)");
    static_assert(std::bit_cast<std::uint32_t>(1.0f) == 0x3f800000u);
}

}  // namespace

int main()
{
    fromCharsCases();
    fromCharsRoundTrips();
    coroutines();
    bitCast();
    if (failures == 0) std::printf("compat: all checks passed\n");
    return failures == 0 ? 0 : 1;
}
