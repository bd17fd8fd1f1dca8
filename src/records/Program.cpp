/*
 * Keeps one Program in a function-local static, made on first use; resetProgram swaps in a fresh
 * one.
 */
#include "records/Program.h"

namespace {
std::unique_ptr<Program>& instance()
{
    static std::unique_ptr<Program> p = std::make_unique<Program>();
    return p;
}
} // namespace

Program& program()
{
    return *instance();
}

void resetProgram()
{
    instance() = std::make_unique<Program>();
}
