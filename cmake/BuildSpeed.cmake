# What keeps a cold build short, applied once to every target of the tree after all folders have added
# theirs (ravel_speed_up_targets() at the end of the top CMakeLists), so a new folder, library, program or
# test inherits it without a line of its own. docs/STYLE.md says what not to do to keep it.
#
# - Precompiled headers for the tests and benchmarks: the Qt and standard headers nearly every test
#   includes are compiled once per set of Qt modules, in an owner target (ravel_pch_exe_<modules>), and
#   reused by every test or benchmark of the same key. Reuse needs the same compile options, so the key also
#   holds what differs between targets in a way the compiler checks (a hash of their extra options). A set
#   is made only for keys at least RAVEL_PCH_MIN_UNITS compiled units load: making one costs 20-40 s, and
#   loading it saves a unit only about 5 s over parsing the headers (the loaded file's pages are copied as
#   the compiler writes to them).
# - Unity batches: the sources of a library or program of several sources are compiled RAVEL_UNITY_BATCH at
#   a time as one source (a folder's test program RAVEL_TEST_UNITY_BATCH at a time). Names at file scope
#   (anonymous namespaces, statics) must therefore differ between the sources of one library; a clash
#   breaks this build, which CI runs, and is mended by renaming or by sharing one definition.
# - Libraries do not wait for the libraries they link before running moc (AUTOGEN_ORIGIN_DEPENDS off).
# - The tests' own sources are compiled at -Og (a third faster to compile than -O1): they only call into the
#   libraries, which stay optimised as in any build (so do the benchmarks and programs built by the same
#   command).
# - No moc step for a target none of whose files holds a Qt macro moc reads (decided at configure time).
# - moc is given only the project's own include folders (cmake/moc.in says why).
# - The lld linker where it is installed (scripts/setup installs it). Debian's mold aborts on an undefined
#   symbol instead of naming it.

option(RAVEL_UNITY "Compile the sources of each library and program in batches" ON)
set(RAVEL_UNITY_BATCH 16 CACHE STRING "Sources per unity batch")
set(RAVEL_TEST_UNITY_BATCH 32 CACHE STRING "Test sources per unity batch of a folder's test program")
option(RAVEL_PCH "Precompile the Qt and standard headers of the tests and benchmarks (GCC)" ON)
option(RAVEL_MOC_OWN_INCLUDES "Let moc read only the project's own headers" ON)
option(RAVEL_FAST_LINKER "Link with lld when installed" ON)
set(RAVEL_TEST_OPT -Og CACHE STRING "Optimisation of the tests' own sources")
set(RAVEL_PCH_MIN_UNITS 4 CACHE STRING "Fewest compiled units that share a set of precompiled headers")

if(RAVEL_FAST_LINKER)
    find_program(RAVEL_LLD ld.lld)
    if(RAVEL_LLD)
        add_link_options(-fuse-ld=lld)
    endif()
endif()

set(RAVEL_PCH_STD <algorithm> <cmath> <cstring> <functional> <limits> <map> <memory> <optional> <utility>
                  <vector>)
set(RAVEL_PCH_Core <QByteArray> <QCoreApplication> <QDate> <QDateTime> <QDebug> <QDir> <QFile> <QFileInfo>
                   <QHash> <QList> <QLocale> <QMap> <QObject> <QPointer> <QRegularExpression> <QSet>
                   <QString> <QStringList> <QTemporaryDir> <QTimer> <QVariant> <QVector>)
set(RAVEL_PCH_Gui <QClipboard> <QColor> <QFont> <QFontMetrics> <QGuiApplication> <QKeyEvent> <QMouseEvent>
                  <QPainter> <QPixmap> <QStandardItemModel>)
set(RAVEL_PCH_Widgets <QAction> <QApplication> <QCheckBox> <QComboBox> <QDateEdit> <QDialog>
                      <QDialogButtonBox> <QFormLayout> <QGridLayout> <QGroupBox> <QHBoxLayout> <QHeaderView>
                      <QLabel> <QLineEdit> <QListWidget> <QMdiArea> <QMdiSubWindow> <QMenu> <QPlainTextEdit>
                      <QPushButton> <QSplitter> <QTabWidget> <QTableView> <QToolBar> <QToolButton>
                      <QTreeWidget> <QVBoxLayout> <QWidget>)
set(RAVEL_PCH_Network <QHostAddress> <QTcpServer> <QTcpSocket>)
set(RAVEL_PCH_Test <QtTest>)
set(RAVEL_TEST_UNDEFINE -UQT_TESTCASE_BUILDDIR -UQT_TESTCASE_SOURCEDIR)

# Every target defined in <dir> and its subfolders.
function(ravel_targets_in out dir)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(sub ${subdirs})
        ravel_targets_in(sub_targets ${sub})
        list(APPEND targets ${sub_targets})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The Qt modules a target links, directly or through what it links; they decide which Qt headers it may
# include and, through the QT_<MODULE>_LIB definitions, what some of them declare.
function(ravel_qt_modules out target)
    set(queue ${target})
    set(seen)
    set(modules)
    while(queue)
        list(POP_FRONT queue t)
        if(t IN_LIST seen OR NOT TARGET ${t})
            continue()
        endif()
        list(APPEND seen ${t})
        if(t MATCHES "^Qt6::(.+)$")
            list(APPEND modules ${CMAKE_MATCH_1})
        endif()
        get_target_property(type ${t} TYPE)
        set(links)
        if(NOT type STREQUAL "INTERFACE_LIBRARY")
            get_target_property(direct ${t} LINK_LIBRARIES)
            if(direct)
                list(APPEND links ${direct})
            endif()
        endif()
        get_target_property(iface ${t} INTERFACE_LINK_LIBRARIES)
        if(iface)
            list(APPEND links ${iface})
        endif()
        foreach(link ${links})
            if(link MATCHES "^\\$<LINK_ONLY:([^$<>]+)>$")
                list(APPEND queue ${CMAKE_MATCH_1})
            elseif(link MATCHES "\\$<")
                string(REGEX MATCHALL "Qt6::[A-Za-z]+" named "${link}")
                list(APPEND queue ${named})
            else()
                list(APPEND queue ${link})
            endif()
        endforeach()
    endwhile()
    list(FILTER modules INCLUDE REGEX "^(Core|Gui|Widgets|Network|PrintSupport|Test)$")
    list(REMOVE_DUPLICATES modules)
    list(SORT modules)
    set(${out} ${modules} PARENT_SCOPE)
endfunction()

# The owner of the precompiled headers for one key: a program with one empty source, linking the same Qt
# modules and compiled with the same extra options as the programs that reuse it. It is left out of the
# default build while only programs left out of it (the benchmarks) reuse it; they build it themselves.
# The name of that owner: the modules and a hash of the options.
function(ravel_pch_key out modules options)
    string(REPLACE ";" "_" key "exe;${modules}")
    if(options)
        string(SHA1 opt_key "${options}")
        string(SUBSTRING ${opt_key} 0 6 opt_key)
        string(APPEND key "_${opt_key}")
    endif()
    set(${out} ravel_pch_${key} PARENT_SCOPE)
endfunction()

function(ravel_pch_owner out modules options excluded)
    ravel_pch_key(owner "${modules}" "${options}")
    if(NOT TARGET ${owner})
        set(stub ${CMAKE_BINARY_DIR}/pch/${owner}.cpp)
        file(CONFIGURE OUTPUT ${stub} CONTENT "int main() { return 0; }\n")
        add_executable(${owner} ${stub})
        set_target_properties(${owner} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/pch)
        set_target_properties(${owner} PROPERTIES AUTOMOC OFF AUTORCC OFF UNITY_BUILD OFF
                                                  EXCLUDE_FROM_ALL ${excluded})
        set(headers ${RAVEL_PCH_STD})
        foreach(module ${modules})
            target_link_libraries(${owner} PRIVATE Qt6::${module})
            list(APPEND headers ${RAVEL_PCH_${module}})
        endforeach()
        target_compile_options(${owner} PRIVATE ${options})
        target_precompile_headers(${owner} PRIVATE ${headers})
    endif()
    if(NOT excluded)
        set_target_properties(${owner} PROPERTIES EXCLUDE_FROM_ALL OFF)
    endif()
    set(${out} ${owner} PARENT_SCOPE)
endfunction()

# Whether a target has anything for moc: a source or a header beside it with a Qt macro moc reads, or a
# source that includes moc output.
function(ravel_needs_moc out target)
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    set(files)
    foreach(source ${sources})
        if(source MATCHES "\\$<")
            set(${out} ON PARENT_SCOPE)
            return()
        endif()
        if(NOT IS_ABSOLUTE ${source})
            set(source ${source_dir}/${source})
        endif()
        if(source MATCHES "\\.(cpp|h)$")
            list(APPEND files ${source})
        endif()
        if(source MATCHES "\\.cpp$")
            string(REGEX REPLACE "\\.cpp$" ".h" header ${source})
            if(EXISTS ${header})
                list(APPEND files ${header})
            endif()
        endif()
    endforeach()
    list(REMOVE_DUPLICATES files)
    foreach(file ${files})
        if(EXISTS ${file})
            file(STRINGS ${file} hits REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE|moc_|\\.moc\"" LIMIT_COUNT 1)
            if(hits)
                set(${out} ON PARENT_SCOPE)
                return()
            endif()
        endif()
    endforeach()
    set(${out} OFF PARENT_SCOPE)
endfunction()

function(ravel_speed_up_targets)
    ravel_targets_in(targets ${CMAKE_SOURCE_DIR})
    set(moc)
    if(RAVEL_MOC_OWN_INCLUDES)
        get_target_property(RAVEL_MOC Qt6::moc IMPORTED_LOCATION)
        set(RAVEL_SOURCE ${CMAKE_SOURCE_DIR})
        set(RAVEL_BINARY ${CMAKE_BINARY_DIR})
        set(moc ${CMAKE_BINARY_DIR}/moc/moc)
        configure_file(${CMAKE_SOURCE_DIR}/cmake/moc.in ${moc} @ONLY
                       FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                                        WORLD_EXECUTE)
    endif()
    set(use_pch ${RAVEL_PCH})
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        # Clang refuses a precompiled header made with other definitions instead of parsing the text.
        set(use_pch OFF)
    endif()
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        get_target_property(excluded ${target} EXCLUDE_FROM_ALL)
        get_target_property(source_dir ${target} SOURCE_DIR)
        file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${source_dir})
        # The benchmarks are left out of the default build but built the same way by their own target.
        set(bench_only OFF)
        if(excluded AND folder MATCHES "^bench(/|$)")
            set(excluded OFF)
            set(bench_only ON)
        endif()
        if(NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$" OR excluded OR target MATCHES "^ravel_pch_")
            continue()
        endif()
        set(options)
        if(folder MATCHES "^tests(/|$)" AND RAVEL_TEST_OPT)
            set(options ${RAVEL_TEST_OPT})
            target_compile_options(${target} PRIVATE ${options})
        endif()
        get_target_property(automoc ${target} AUTOMOC)
        if(automoc)
            ravel_needs_moc(automoc ${target})
            if(NOT automoc)
                # Nothing for moc: its step and the empty collection unit it compiles are left out.
                set_target_properties(${target} PROPERTIES AUTOMOC OFF)
            endif()
        endif()
        if(moc AND automoc)
            set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${moc})
        endif()
        # No target generates headers for another, so a library's moc need not wait until every library it
        # links is built: the libraries compile side by side instead of one after another.
        set_target_properties(${target} PROPERTIES AUTOGEN_ORIGIN_DEPENDS OFF)
        # A target of one source (a test, a benchmark) gains nothing from a batch, and its classes would
        # count as defined in a header.
        get_target_property(sources ${target} SOURCES)
        list(FILTER sources INCLUDE REGEX "\\.cpp$")
        list(LENGTH sources source_count)
        # A folder's test program loads the precompiled headers once per batch and compiles the Qt code its
        # tests share once per batch too: its batches are up to twice a library's, and even.
        set(batch ${RAVEL_UNITY_BATCH})
        if(type STREQUAL "EXECUTABLE" AND folder MATCHES "^tests(/|$)" AND source_count GREATER 1)
            set(most ${RAVEL_TEST_UNITY_BATCH})
            math(EXPR batches "(${source_count} + ${most} - 1) / ${most}")
            math(EXPR batch "(${source_count} + ${batches} - 1) / ${batches}")
        endif()
        if(RAVEL_UNITY AND source_count GREATER 1)
            set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch})
        endif()
        # Precompiled headers pay where many small sources share them: the tests and benchmarks, one source
        # each. A library's unity batch saves a second with them, less than making them costs (20-30 s of a
        # header file of 150-300 MB), and a program of one source saves nothing.
        if(NOT use_pch OR NOT type STREQUAL "EXECUTABLE" OR NOT folder MATCHES "^(tests|bench)(/|$)")
            continue()
        endif()
        ravel_qt_modules(modules ${target})
        if(NOT modules)
            continue()
        endif()
        if("Test" IN_LIST modules)
            # Qt's test library defines these paths per folder for QFINDTESTDATA, which the tests do not
            # use (they find their data through RAVEL_TEST_DATA); they would make each folder's headers
            # differ.
            list(APPEND options ${RAVEL_TEST_UNDEFINE})
            target_compile_options(${target} PRIVATE ${RAVEL_TEST_UNDEFINE})
        endif()
        # The compiled units that would load the headers: one per batch, or the one source.
        set(units 1)
        if(RAVEL_UNITY AND source_count GREATER 1)
            math(EXPR units "(${source_count} + ${batch} - 1) / ${batch}")
        endif()
        ravel_pch_key(key "${modules}" "${options}")
        foreach(other default bench)
            if(NOT DEFINED units_${other}_${key})
                set(units_${other}_${key} 0)
            endif()
        endforeach()
        set(kind default)
        if(bench_only)
            set(kind bench)
        endif()
        math(EXPR units_${kind}_${key} "${units_${kind}_${key}} + ${units}")
        string(REPLACE ";" "," modules "${modules}")
        string(REPLACE ";" "," options "${options}")
        list(APPEND pch_users "${target}|${key}|${bench_only}|${modules}|${options}")
    endforeach()
    # Making a set of precompiled headers costs about what four units save by loading it instead of parsing
    # the headers, so a set fewer units of the default build (or of the benchmarks) would load is not made.
    foreach(user ${pch_users})
        string(REPLACE "|" ";" fields "${user}")
        list(GET fields 0 target)
        list(GET fields 1 key)
        list(GET fields 2 bench_only)
        list(GET fields 3 modules)
        list(GET fields 4 options)
        string(REPLACE "," ";" modules "${modules}")
        string(REPLACE "," ";" options "${options}")
        # A benchmark also reuses headers the default build makes anyway.
        set(enough OFF)
        if(units_default_${key} GREATER_EQUAL RAVEL_PCH_MIN_UNITS)
            set(enough ON)
        elseif(bench_only AND units_bench_${key} GREATER_EQUAL RAVEL_PCH_MIN_UNITS)
            set(enough ON)
        endif()
        if(NOT enough)
            continue()
        endif()
        ravel_pch_owner(owner "${modules}" "${options}" ${bench_only})
        target_precompile_headers(${target} REUSE_FROM ${owner})
        # A test's moc output is included by its own source; the moc collection file is empty, and loading
        # the headers for it would cost a second each.
        get_target_property(binary_dir ${target} BINARY_DIR)
        set_source_files_properties(${binary_dir}/${target}_autogen/mocs_compilation.cpp
                                    TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endforeach()
endfunction()
