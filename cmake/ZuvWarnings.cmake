# Warnings for the project's own targets (not for third-party headers).
add_library(zuv_warnings INTERFACE)
target_compile_options(zuv_warnings INTERFACE -Wall -Wextra)
