#pragma once
// What a step on a file answers: the value it was asked for, or the one reason there is none,
// with its kind (the system's error number, or a refusal of the program's own) and the words the
// user reads. Every file unit answers so, whatever the step: no flag with a text beside it, no
// object left half made, and no text that serves as a code.
#include <QString>

#include <utility>
#include <variant>

// Why a step did not do what it was asked.
struct Failure {
    enum class Kind {
        // The system said no: code holds its error number.
        System,
        // A link has the name, and links are never followed there.
        Link,
        // Something else than a regular file has the name.
        NotPlain,
        // Another file than the one asked for has the name, or the place changed: another
        // program changed it.
        Changed,
        // Something, a link included, has a name that was to be a new one.
        NameTaken,
        // The file belongs to another user.
        Foreign,
        // Others than its owner may read or write the file.
        Open,
        // A link on the way that another user could have put there.
        Untrusted,
        // Another program's write of the same file holds it.
        Busy,
        // No folder is held to take the step in.
        NoFolder,
        // A path outside the folder the step was asked of.
        Outside,
        // The bytes are in place, but the folder's entry is not synced: code holds the system's
        // error number.
        NotDurable,
        // A write into a file failed and could not be undone: code holds the system's error
        // number, and the text says where the file's old bytes are whole.
        Damaged,
    };
    Kind kind = Kind::System;
    // The system's error number, where the kind has one.
    int code = 0;
    QString text;

    // The system's error number with its words.
    static Failure system(int code);
    // The system's error number with words of the program's own.
    static Failure system(int code, const QString &text);
    // A refusal of the program's own, told about "it".
    static Failure refused(Kind kind);
    static Failure refused(Kind kind, const QString &text);
    bool is(Kind other) const { return kind == other; }
};

// What a refusal says of subject ("it", or a file's name in quotes): "it is a link", "others
// may read or write it". The one place a refusal is put into words.
QString refusalWords(Failure::Kind kind, const QString &subject);

// The value, or the failure.
template <typename T> class [[nodiscard]] Result {
public:
    Result(T value) : m_answer(std::in_place_index<0>, std::move(value)) {}
    Result(Failure failure) : m_answer(std::in_place_index<1>, std::move(failure)) {}

    bool hasValue() const { return m_answer.index() == 0; }
    explicit operator bool() const { return hasValue(); }
    T &value() & { return std::get<0>(m_answer); }
    const T &value() const & { return std::get<0>(m_answer); }
    T &&value() && { return std::get<0>(std::move(m_answer)); }
    T *operator->() { return &value(); }
    const T *operator->() const { return &value(); }
    T &operator*() & { return value(); }
    const T &operator*() const & { return value(); }
    T valueOr(T fallback) && { return hasValue() ? std::move(*this).value() : std::move(fallback); }
    const Failure &error() const { return std::get<1>(m_answer); }

private:
    std::variant<T, Failure> m_answer;
};

// Done, or the failure.
template <> class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Failure failure) : m_failure(std::move(failure)), m_failed(true) {}

    bool hasValue() const { return !m_failed; }
    explicit operator bool() const { return hasValue(); }
    const Failure &error() const { return m_failure; }

private:
    Failure m_failure;
    bool m_failed = false;
};
