#!/usr/bin/env bash
# Fails when a source folder includes one of ours that sits above it. Layers, bottom up:
#   core < platform (interfaces) < engine < storage | logger | help | analysis | generator
#        < panel < remote < app
# platform/qt, platform/audio and platform/fft implement the interfaces and may include the logic
# below panel; the subsystems between engine and panel sit side by side and never include each
# other. The app's own folders (app/program, app/face, app/instruments/<name> ...) are all app.
set -euo pipefail
cd "$(dirname "$0")/.."

allowed() { # $1 = folder of the including file
    case "$1" in
        core) echo "core" ;;
        platform) echo "core platform" ;;
        platform/qt | platform/audio | platform/fft) echo "core platform engine" ;;
        engine) echo "core platform engine" ;;
        storage) echo "core platform engine storage" ;;
        logger) echo "core platform engine logger" ;;
        help) echo "core platform engine help" ;;
        analysis) echo "core platform engine analysis" ;;
        generator) echo "core platform engine generator" ;;
        panel) echo "core platform engine storage logger help analysis generator panel" ;;
        remote) echo "core platform engine storage logger help analysis generator panel remote" ;;
        app) echo "core platform engine storage logger help analysis generator panel remote app" ;;
        *) echo "" ;;
    esac
}

status=0
while IFS= read -r file; do
    rel=${file#src/}
    folder=${rel%/*}
    case "$folder" in platform/qt* | platform/audio* | platform/fft*) ;; *) folder=${folder%%/*} ;; esac
    ok=" $(allowed "$folder") "
    while IFS= read -r line; do
        target=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/' <<<"$line")
        top=${target%%/*}
        [ "$top" = "$target" ] && continue # a file beside it
        # platform/qt, platform/audio and platform/fft count as platform for the folders that may
        # use them.
        layer=$top
        if [ "$top" = platform ]; then
            case "$target" in platform/qt/* | platform/audio/* | platform/fft/*)
                case "$folder" in platform/qt | platform/audio | platform/fft | app) continue ;; esac
                echo "$file: $target (implementations of the platform belong to the app)"
                status=1; continue ;;
            esac
        fi
        case "$ok" in *" $layer "*) ;; *)
            echo "$file: includes $target, which sits above $folder"
            status=1 ;;
        esac
    done < <(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" || true)
done < <(find src -type f \( -name '*.h' -o -name '*.cpp' \) | sort)

if [ $status -ne 0 ]; then
    echo "layering check failed: a folder includes one above it" >&2
else
    echo "layering check passed"
fi
exit $status
