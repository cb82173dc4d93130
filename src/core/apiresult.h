#pragma once

#include <QString>

// Outcome of a data-service operation that can fail. The HTTP layer maps the kind to a
// status code (routes.cpp); the desk only looks at ok().
struct ApiResult
{
    enum Kind {
        Ok,
        BadRequest, // input that can never be stored (bad shot, unknown round, ...)
        NotFound,   // the archer (or another addressed row) does not exist
        TooLarge,   // request body above the limit
        Failed,     // the database refused a statement, or the master failed/refused
    };
    Kind kind = Ok;
    QString message;
    // A series write that found the very same series stored: nothing was written, so a round
    // total or count typed over the round stays, and nobody needs to be told.
    bool unchanged = false;

    bool ok() const { return kind == Ok; }
    static ApiResult success() { return {}; }
    static ApiResult failure(Kind kind, const QString &message) { return {kind, message, false}; }
};
