# SPDX-License-Identifier: GPL-2.0-or-later
# The rooms of src/, from the ground up, and for each the rooms below it that
# it may include: base (errors, text, numbers, dates: pure) under os (the
# operating-system seam), under files (files as objects that close
# themselves, the lookups by name) and console (the terminal, the failure
# report, commands) side by side, under netmail, audit and run. The build
# (CMakeLists.txt) and the layering test (check_layers.cmake) both read it.
set(TOVAN_ROOMS base os files console netmail audit run)
set(TOVAN_BELOW_base "")
set(TOVAN_BELOW_os base)
set(TOVAN_BELOW_files base os)
set(TOVAN_BELOW_console base os)
set(TOVAN_BELOW_netmail base os files console)
set(TOVAN_BELOW_audit base os files console netmail)
set(TOVAN_BELOW_run base os files console netmail audit)
# The one room whose files may include operating-system headers.
set(TOVAN_SEAM_ROOM os)
