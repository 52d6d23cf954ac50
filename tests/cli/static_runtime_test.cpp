// quorvane-calc links libstdc++ statically (QUORVANE_CALC_STATIC_LIBSTDCXX),
// and its modules bring the shared one: an exception a module throws must be
// caught by the program's own handlers by its type, and memory a module
// allocates freed by the program. This test is linked the same way and loads
// a module that throws.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <new>
#include <stdexcept>
#include <string>

namespace {

using ThrowEntry = void (*)(int kind, std::string& written);

ThrowEntry LoadThrower()
{
    void* module = dlopen(QUORVANE_THROWING_MODULE, RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(module, nullptr) << dlerror();
    return module ? reinterpret_cast<ThrowEntry>(dlsym(module, "quorvane_test_throw")) : nullptr;
}

// Which handler took the module's exception, and its message.
std::string Caught(ThrowEntry entry, int kind)
{
    std::string written;
    try {
        entry(kind, written);
    } catch (const std::bad_alloc&) {
        return "bad_alloc " + std::to_string(written.size());
    } catch (const std::out_of_range&) {
        return "out_of_range " + std::to_string(written.size());
    } catch (const std::exception& error) {
        return std::string("exception ") + error.what();
    } catch (...) {
        return "unknown";
    }
    return "nothing thrown";
}

TEST(StaticRuntime, ExceptionsOfAModuleReachTheirHandlersByType)
{
    const ThrowEntry entry = LoadThrower();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(Caught(entry, 0), "exception the field solve did not converge");
    EXPECT_EQ(Caught(entry, 1), "bad_alloc 100");
    EXPECT_EQ(Caught(entry, 2), "out_of_range 100");
}

} // namespace
