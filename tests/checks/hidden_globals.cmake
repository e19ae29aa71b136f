# No hidden globals: the system clock, the process environment, the home
# folder, the desktop's look, its locale and the interface's language are
# asked for only where the process is put together. Outside
# src/app/AppComposition.*, src/app/main.cpp and the definitions of the
# readers themselves, a call of Clock::system(), processEnvironment(),
# HostEnvironment::current(), homeFolder(), Appearance::shared(),
# Localization::shared() or QLocale::system() in src/ (a default argument
# included) fails: whatever reads time, a variable, the home, the look or the
# language is handed the one it reads. So does asking for any process-wide
# service (an X::shared()) there: only the root and the services made from the
# home, the variables and the settings file ask for another, and those only
# for the home and the variables, never for the clock, the look or the
# language. Nor is time read past the Clock: outside the same files and
# SystemClock's definitions, the standard, Qt and C library clocks
# (QElapsedTimer and QDeadlineTimer too, the frame clocks of animations
# included) fail.
cmake_minimum_required(VERSION 3.25)

# The language is the one process-wide value left, on purpose: texts are
# worded on any thread at the moment they are drawn, so the resolved language
# sits in a lock box that Localization::current() reads for anyone, from any
# thread (docs/ARCHITECTURE.md says why). The service, Localization::shared()
# (the preference, its storing, the signal of a change), is among the readers
# below: only the composition root asks for it.

# The clock, the look and the language; then the home, the variables and the
# services, which the services made from the home may ask for.
set(strong_readers "Clock::system|Appearance::shared|Localization::shared|QLocale::system")
set(home_readers "processEnvironment|HostEnvironment::current|homeFolder")
set(services "[A-Za-z_]+::shared")
set(readers "${strong_readers}|${home_readers}")
set(call "(^|[^A-Za-z0-9_.>])(${strong_readers})[ \t]*\\([ \t]*\\)")
set(home_call "(^|[^A-Za-z0-9_.>])(${home_readers}|${services})[ \t]*\\([ \t]*\\)")
# The readers' own definitions, which read what they give whatever it is.
set(exempt "${readers}|Localization::systemPreferredLanguages|SystemClock::[A-Za-z]+")
set(head "\n[^\n]*[^A-Za-z0-9_](${exempt})\\(\\)( const)? \\{")
# The process-wide services made on first use from the home, the variables or
# the settings file: their shared() may ask for those and for other services,
# but not for the clock, the look or the language.
set(made_from_home "AppSettings|CurlTransport|CLIProcessRunner|AIActivityRuleRegistry|MeterixPreferences")
set(home_head "\n[^\n]*[^A-Za-z0-9_](${made_from_home})::shared\\(\\) \\{")
# The clocks themselves, read past Clock.
set(clocks "(steady|system|high_resolution)_clock::now|QDateTime::current[A-Za-z]*|QTime::currentTime")
string(APPEND clocks "|QDate::currentDate|clock_gettime|std::time|::time")
set(time_call "(^|[^A-Za-z0-9_.>])(${clocks})[ \t]*\\(|(^|[^A-Za-z0-9_.>:])time[ \t]*\\([ \t]*nullptr")
string(APPEND time_call "|(^|[^A-Za-z0-9_])Q(Elapsed|Deadline)Timer")
set(time_readers "${clocks}|QElapsedTimer|QDeadlineTimer|time")
set(allowed_files "app/AppComposition.cpp;app/AppComposition.h;app/main.cpp")
# The keeper is a forked process of its own, with system calls only and no Clock.
set(time_allowed_files "platform/process/ProcessKeeper.cpp")
# Waits the kernel does (poll on a probe's output, on the single-instance
# socket) bounded by a deadline: no Clock can shorten them, so a Clock there
# would only make a test wait for real as long.
set(deadline_allowed_files "platform/process/CLIProcessRunner.cpp;shell/AppInstanceChannel.cpp")
# A default argument that waits for another change to its file, one path a
# line; an entry that no longer offends fails too, so the list only shrinks.
set(waiting "")

# The text without its comments and without the bodies of the definitions
# whose first line head matches: one on one line, then one whose body closes
# at the line's start.
function(without_definitions text head out)
  string(REGEX REPLACE "${head}[^\n]*}[ \t]*\n" "\n" text "${text}")
  string(REGEX REPLACE "${head}[^\n]*(\n([^}\n][^\n]*)?)*\n}" "\n" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Appends to the list named out "<source><what><the readers named in hits>",
# when there are hits.
function(name_hits source hits readers what out)
  if(hits)
    string(REGEX MATCHALL "(${readers})" names "${hits}")
    list(REMOVE_DUPLICATES names)
    list(JOIN names ", " names)
    set(found ${${out}})
    list(APPEND found "src/${source}${what}${names}")
    set(${out} "${found}" PARENT_SCOPE)
  endif()
endfunction()

# Nor is the process environment read or changed, nor the home asked of Qt,
# anywhere else: outside the same files, a call of Qt's or the C library's
# environment functions, QProcessEnvironment::systemEnvironment() or
# QDir::home() fails, but in the definitions of homeFolder(),
# processEnvironment() and HostEnvironment::current(), which read them for the
# composition root.
set(environment_readers "qEnvironmentVariable[A-Za-z]*|q(get|put|unset)env|(secure_)?getenv|(un)?setenv|putenv|QProcessEnvironment::systemEnvironment|QDir::home(Path)?")
# Qt's standard folders are the XDG variables and the home read for you.
string(APPEND environment_readers "|QStandardPaths::[A-Za-z]+")
set(environment_call "(^|[^A-Za-z0-9_])((${environment_readers})[ \t]*\\(|(__)?environ([^A-Za-z0-9_]|$))")
string(APPEND environment_readers "|environ")
set(environment_head "\n[^\n]*[^A-Za-z0-9_](homeFolder|processEnvironment|HostEnvironment::current)\\(\\) \\{")

file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}/src ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp
     ${SOURCE_DIR}/src/*.inc)
set(faults "")
set(environment_faults "")
foreach(source ${sources})
  if(source IN_LIST allowed_files)
    continue()
  endif()
  file(READ ${SOURCE_DIR}/src/${source} source_text)
  string(PREPEND source_text "\n")
  string(REGEX REPLACE "//[^\n]*" "" source_text "${source_text}")

  without_definitions("${source_text}" "${head}" text)
  # The readers' declarations.
  string(REGEX REPLACE "\n[A-Za-z_][A-Za-z0-9_:<>&]* (processEnvironment|homeFolder)\\(\\);" "\n" text "${text}")
  # The clock, the look and the language anywhere; the home, the variables
  # and the services but in the shared() of the services made from them. A
  # service's definition asks for nothing by being one.
  without_definitions("${text}" "${home_head}" home_text)
  set(definition "(${services})\\(\\)( const)? \\{")
  string(REGEX REPLACE "${definition}" "{" text "${text}")
  string(REGEX REPLACE "${definition}" "{" home_text "${home_text}")
  string(REGEX MATCHALL "${call}" hits "${text}")
  string(REGEX MATCHALL "${home_call}" home_hits "${home_text}")
  list(APPEND hits ${home_hits})
  set(time_hits "")
  if(source IN_LIST deadline_allowed_files)
    string(REGEX REPLACE "QDeadlineTimer" "" text "${text}")
  endif()
  if(NOT source IN_LIST time_allowed_files)
    string(REGEX MATCHALL "${time_call}" time_hits "${text}")
  endif()
  if(source IN_LIST waiting)
    if(NOT hits AND NOT time_hits)
      list(APPEND faults "src/${source} is waiting but reads no hidden global: take it off the list")
    endif()
  else()
    name_hits("${source}" "${hits}" "${readers}|${services}" " asks for " faults)
    name_hits("${source}" "${time_hits}" "${time_readers}" " reads the time past the Clock: " faults)
  endif()

  without_definitions("${source_text}" "${environment_head}" text)
  string(REGEX MATCHALL "${environment_call}" hits "${text}")
  name_hits("${source}" "${hits}" "${environment_readers}" " reads or changes the environment: "
            environment_faults)
endforeach()
if(faults)
  list(JOIN faults "\n" faults)
  message(SEND_ERROR "Hidden globals outside the composition root (hand the clock, the environment, "
                     "the home, the look or the language in):\n${faults}")
endif()
if(environment_faults)
  list(JOIN environment_faults "\n" environment_faults)
  message(SEND_ERROR "Environment reads outside the composition root (hand the variables in):\n${environment_faults}")
endif()
