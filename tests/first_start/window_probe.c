/* What the first-start test reads from inside the prefix:
 *   window_probe   one JSON object on stdout, UTF-8: the work area, every visible top-level
 *                  window (title, class, rectangle, whether it has an owner, and the file name
 *                  of its process) and the file names of every running process. */
#include <windows.h>
#include <tlhelp32.h>
#include <stdio.h>
#include <wchar.h>

/* A JSON string of UTF-16 text, as UTF-8. */
static void print_json(const wchar_t* text) {
    char buffer[2048];
    putchar('"');
    for (const wchar_t* c = text; *c; ++c) {
        if (*c == L'"' || *c == L'\\') {
            printf("\\%c", (char)*c);
        } else if (*c < 0x20) {
            printf("\\u%04x", (unsigned)*c);
        } else {
            int n = WideCharToMultiByte(CP_UTF8, 0, c, 1 + (*c >= 0xD800 && *c < 0xDC00), buffer, sizeof(buffer),
                                        NULL, NULL);
            fwrite(buffer, 1, n > 0 ? (size_t)n : 0, stdout);
            if (*c >= 0xD800 && *c < 0xDC00 && c[1]) ++c;
        }
    }
    putchar('"');
}

static PROCESSENTRY32W g_processes[1024];
static int g_processCount;

static const wchar_t* process_name(DWORD id) {
    for (int i = 0; i < g_processCount; ++i) {
        if (g_processes[i].th32ProcessID == id) return g_processes[i].szExeFile;
    }
    return L"";
}

static BOOL CALLBACK print_window(HWND hwnd, LPARAM param) {
    int* count = (int*)param;
    if (!IsWindowVisible(hwnd)) return TRUE;
    wchar_t title[256] = L"", windowClass[256] = L"";
    GetWindowTextW(hwnd, title, 256);
    GetClassNameW(hwnd, windowClass, 256);
    RECT rect;
    GetWindowRect(hwnd, &rect);
    DWORD process = 0;
    GetWindowThreadProcessId(hwnd, &process);
    printf("%s\n  {\"title\": ", (*count)++ ? "," : "");
    print_json(title);
    printf(", \"class\": ");
    print_json(windowClass);
    printf(", \"rect\": [%ld, %ld, %ld, %ld], \"owned\": %s, \"process\": ", rect.left, rect.top, rect.right,
           rect.bottom, GetWindow(hwnd, GW_OWNER) ? "true" : "false");
    print_json(process_name(process));
    printf("}");
    return TRUE;
}

int wmain(void) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot != INVALID_HANDLE_VALUE) {
        PROCESSENTRY32W entry;
        entry.dwSize = sizeof(entry);
        for (BOOL more = Process32FirstW(snapshot, &entry); more && g_processCount < 1024;
             more = Process32NextW(snapshot, &entry)) {
            g_processes[g_processCount++] = entry;
        }
        CloseHandle(snapshot);
    }
    RECT work;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    printf("{\"work_area\": [%ld, %ld, %ld, %ld],\n\"windows\": [", work.left, work.top, work.right, work.bottom);
    int count = 0;
    EnumWindows(print_window, (LPARAM)&count);
    printf("],\n\"processes\": [");
    for (int i = 0; i < g_processCount; ++i) {
        printf("%s", i ? ", " : "");
        print_json(g_processes[i].szExeFile);
    }
    printf("]}\n");
    return 0;
}
