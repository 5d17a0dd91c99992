// Calls into the vector engines as code built for 4-byte stack alignment may call the library:
// on 32-bit x86 a caller owes only that, and a vector an engine spills at a misaligned address
// would fault.
#ifndef VELMORA_TESTS_CRYPTO_STACKOFFSET_H
#define VELMORA_TESTS_CRYPTO_STACKOFFSET_H

#if defined(__i386__) && defined(__GNUC__)
#include <cstdint>
#include <cstring>

namespace cryptotest {

// Calls a cdecl function of up to five word arguments with the stack pointer `offset` bytes (4, 8
// or 12) off 16-byte alignment at the call; its result is dropped. words[5] and words[6] carry
// the padding and the function for the assembly.
inline void CallWithStackOffset(std::uint32_t function, const std::uint32_t (&args)[5],
                                unsigned offset) {
    std::uint32_t words[7];
    std::memcpy(words, args, sizeof args);
    words[5] = (offset + 12) % 16;  // five pushed words end `offset` bytes off alignment
    words[6] = function;
    asm volatile(
        "movl %%esp, %%edi\n\t"
        "andl $-16, %%esp\n\t"
        "subl 20(%[words]), %%esp\n\t"
        "pushl 16(%[words])\n\t"
        "pushl 12(%[words])\n\t"
        "pushl 8(%[words])\n\t"
        "pushl 4(%[words])\n\t"
        "pushl (%[words])\n\t"
        "call *24(%[words])\n\t"
        "movl %%edi, %%esp\n\t"
        :
        : [words] "r"(words)
        : "eax", "ecx", "edx", "edi", "memory", "cc");
}

}  // namespace cryptotest
#endif

#endif  // VELMORA_TESTS_CRYPTO_STACKOFFSET_H
