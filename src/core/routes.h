#pragma once

class API;
class QHttpServer;

// Registers the HTTP/JSON routes that tablets and slave instances use.
void registerRoutes(QHttpServer &server, API *api);
