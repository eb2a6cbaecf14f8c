/* The window's and the calendar exchange's modules, laid into knot as bytes (see EmbeddedModule.cpp). */
    .section .rodata
    .balign 64
    .globl knot_window_module
    .hidden knot_window_module
knot_window_module:
    .incbin "knot-window.embed"
    .globl knot_window_module_end
    .hidden knot_window_module_end
knot_window_module_end:
    .balign 64
    .globl knot_exchange_module
    .hidden knot_exchange_module
knot_exchange_module:
    .incbin "knot-exchange.embed"
    .globl knot_exchange_module_end
    .hidden knot_exchange_module_end
knot_exchange_module_end:
    .section .note.GNU-stack,"",@progbits
