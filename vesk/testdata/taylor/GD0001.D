Path: feedsite!not-for-mail
From: news@feedsite.example.org
Newsgroups: misc.test
Subject: Gateway test article
Message-ID: <test1@feedsite.example.org>
Date: Tue, 22 Dec 2026 10:00:00 GMT
Lines: 1

Test article for the gateway spool listing.
