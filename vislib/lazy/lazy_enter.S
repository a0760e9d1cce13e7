# The path of a stub's first call: the arguments in registers are kept while
# vislib_lazy_resolve loads the library and finds the function, which then
# runs as if called directly. On entry the stub's index is on the stack,
# above it the caller's return address.
    .section .note.GNU-stack,"",@progbits
    .text
    .globl vislib_lazy_enter
    .hidden vislib_lazy_enter
    .type vislib_lazy_enter, @function
vislib_lazy_enter:
    pushq %rdi
    pushq %rsi
    pushq %rdx
    pushq %rcx
    pushq %r8
    pushq %r9
    pushq %rax
    subq $136, %rsp           # eight vector arguments; the stack 16-byte aligned for the call
    movdqu %xmm0, 0(%rsp)
    movdqu %xmm1, 16(%rsp)
    movdqu %xmm2, 32(%rsp)
    movdqu %xmm3, 48(%rsp)
    movdqu %xmm4, 64(%rsp)
    movdqu %xmm5, 80(%rsp)
    movdqu %xmm6, 96(%rsp)
    movdqu %xmm7, 112(%rsp)
    movq 192(%rsp), %rdi      # the stub's index: above 136 bytes of vectors and seven registers
    call vislib_lazy_resolve
    movq %rax, %r11
    movdqu 0(%rsp), %xmm0
    movdqu 16(%rsp), %xmm1
    movdqu 32(%rsp), %xmm2
    movdqu 48(%rsp), %xmm3
    movdqu 64(%rsp), %xmm4
    movdqu 80(%rsp), %xmm5
    movdqu 96(%rsp), %xmm6
    movdqu 112(%rsp), %xmm7
    addq $136, %rsp
    popq %rax
    popq %r9
    popq %r8
    popq %rcx
    popq %rdx
    popq %rsi
    popq %rdi
    addq $8, %rsp             # the index
    jmp *%r11
    .size vislib_lazy_enter, .-vislib_lazy_enter
